#include "platform/filetypes.h"
#include "platform/textcase.h"
#include <QHash>
#include <QMimeDatabase>
#include <QMimeType>
#include <QFile>
#include <QSet>
#include <QStandardPaths>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace quillon {

namespace {

// Glob matching of the database's own patterns, ASCII case ignored: '*',
// '?' and '[...]' (ranges, '!' or '^' negation). Nullopt for a pattern it
// does not read, which then counts as one that may match.
std::optional<bool> GlobMatches(QStringView pattern, QStringView name) {
    if (pattern.isEmpty()) return name.isEmpty();
    const QChar p = pattern.front();
    if (p == QLatin1Char('*')) {
        for (qsizetype skip = 0; skip <= name.size(); ++skip) {
            const std::optional<bool> rest = GlobMatches(pattern.mid(1), name.mid(skip));
            if (!rest || *rest) return rest;
        }
        return false;
    }
    if (p == QLatin1Char('\\')) return std::nullopt;
    if (name.isEmpty()) return false;
    const QChar c = name.front().toLower();
    if (p == QLatin1Char('[')) {
        qsizetype at = 1;
        const bool negated = at < pattern.size() &&
                             (pattern[at] == QLatin1Char('!') || pattern[at] == QLatin1Char('^'));
        if (negated) ++at;
        bool inClass = false;
        bool first = true;
        for (; at < pattern.size() && (first || pattern[at] != QLatin1Char(']')); ++at, first = false) {
            QChar low = pattern[at].toLower();
            QChar high = low;
            if (at + 2 < pattern.size() && pattern[at + 1] == QLatin1Char('-') &&
                pattern[at + 2] != QLatin1Char(']')) {
                high = pattern[at + 2].toLower();
                at += 2;
            }
            if (c >= low && c <= high) inClass = true;
        }
        if (at >= pattern.size()) return std::nullopt; // no closing ']'
        if (inClass == negated) return false;
        return GlobMatches(pattern.mid(at + 1), name.mid(1));
    }
    if (p != QLatin1Char('?') && p.toLower() != c) return false;
    return GlobMatches(pattern.mid(1), name.mid(1));
}

// Every file-name pattern of the database, lower case. They are read from the
// database's own pattern lists ("mime/globs2" in each data folder: lines of
// "weight:type:pattern[:flags]"), a few milliseconds; asking the database for
// every type's patterns instead parses each type's XML file, a fifth of a
// second before the first file of a search gets its type.
QStringList DatabasePatterns() {
    QStringList patterns;
    const QStringList files =
        QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("mime/globs2"));
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) continue;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine().trimmed();
            if (line.isEmpty() || line.startsWith('#')) continue;
            const QList<QByteArray> fields = line.split(':');
            if (fields.size() >= 3 && !fields[2].isEmpty() && fields[2] != "__NOGLOBS__")
                patterns.append(QString::fromUtf8(fields[2]).toLower());
        }
    }
    if (!files.isEmpty()) return patterns;
    const QMimeDatabase database;
    for (const QMimeType& type : database.allMimeTypes())
        for (const QString& glob : type.globPatterns()) patterns.append(glob.toLower());
    return patterns;
}

// Whether the database could name a type for a file called "x" + extension
// (lower case, with its dot). A look-up in the database costs tens of
// microseconds, and a folder of rotated logs ("log.1" ... "log.99999") holds
// a new extension per file; the few patterns that are not a plain "*.ext"
// are tried here, and only an extension some pattern may match is looked up.
bool DatabaseMayKnow(const QString& lowerExtension) {
    struct Patterns {
        QSet<QString> plainSuffixes; // "*.txt" -> ".txt"
        QStringList others;
    };
    static const Patterns patterns = [] {
        Patterns all;
        for (const QString& lower : DatabasePatterns()) {
            const QStringView tail = QStringView(lower).mid(1);
            const bool plain = lower.startsWith(QLatin1String("*.")) &&
                               !tail.contains(QLatin1Char('*')) && !tail.contains(QLatin1Char('?')) &&
                               !tail.contains(QLatin1Char('[')) && !tail.contains(QLatin1Char('\\'));
            if (plain)
                all.plainSuffixes.insert(lower.mid(1));
            else
                all.others.append(lower);
        }
        all.others.removeDuplicates();
        return all;
    }();
    // A suffix of several parts ("*.tar.gz") cannot end "x" + one extension,
    // so a plain suffix matches only when it is the extension itself.
    if (patterns.plainSuffixes.contains(lowerExtension)) return true;
    const QString name = QLatin1Char('x') + lowerExtension;
    for (const QString& pattern : patterns.others) {
        const std::optional<bool> match = GlobMatches(pattern, name);
        if (!match || *match) return true;
    }
    return false;
}

// The type the database's patterns give "x" + extension; nothing for an
// extension no pattern names (octet-stream is the database's "no idea").
std::optional<QMimeType> LookUpType(const QString& lowerExtension) {
    if (!DatabaseMayKnow(lowerExtension)) return std::nullopt;
    static const QMimeDatabase database;
    // A stand-in base name: the database knows extensions through patterns
    // such as "*.txt", which want a name in front of the dot.
    const QList<QMimeType> types = database.mimeTypesForFileName(QLatin1Char('x') + lowerExtension);
    if (types.isEmpty() || !types.first().isValid() || types.first().isDefault()) return std::nullopt;
    return types.first();
}

QString LookUpDescription(const QString& lowerExtension) {
    const std::optional<QMimeType> type = LookUpType(lowerExtension);
    if (!type) return {};
    const QString comment = type->comment();
    return comment.isEmpty() ? type->name() : comment;
}

// What the database says about each extension, asked once per extension and
// run. Extensions compare without regard to case, so ".TXT" and ".txt" share
// one look-up.
class ExtensionAnswers {
public:
    template <typename LookUp> QString get(const QString& extension, LookUp lookUp) {
        const QString key = extension.toLower();
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            const auto found = answers_.constFind(key);
            if (found != answers_.constEnd()) return found.value();
        }
        const QString answer = lookUp(key);
        const std::lock_guard<std::mutex> lock(mutex_);
        answers_.insert(key, answer);
        return answer;
    }

private:
    std::mutex mutex_;
    QHash<QString, QString> answers_;
};

} // namespace

QString FileTypeName(const QString& extension) {
    if (extension == QLatin1String("*.")) return QStringLiteral("No extension");
    if (extension.isEmpty() || extension.contains(QLatin1Char('*'))) return {};
    static ExtensionAnswers answers;
    return answers.get(extension, [](const QString& key) {
        const QString description = LookUpDescription(key);
        return description.isEmpty() ? key.mid(1).toUpper() + QStringLiteral(" File") : description;
    });
}

QString MimeTypeOfExtension(const QString& extension) {
    if (extension.size() < 2 || !extension.startsWith(QLatin1Char('.'))) return {};
    static ExtensionAnswers answers;
    return answers.get(extension, [](const QString& key) {
        const std::optional<QMimeType> type = LookUpType(key);
        return type ? type->name() : QString();
    });
}

std::string_view FileExtension(std::string_view name) {
    const size_t dot = name.rfind('.');
    // No dot, only the leading dot of a hidden name, or a dot at the very end
    // (nothing after it to name a type) is no extension.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return {};
    return name.substr(dot);
}

QStringList RegisteredExtensionPatterns() {
    static const QStringList patterns = [] {
        QStringList list;
        const QMimeDatabase database;
        for (const QMimeType& type : database.allMimeTypes()) {
            for (const QString& suffix : type.suffixes()) {
                // Compound suffixes ("tar.gz") and glob leftovers are not
                // extensions of their own; long ones are not offered.
                if (suffix.isEmpty() || suffix.size() > 4) continue;
                if (suffix.contains(QLatin1Char('.')) || suffix.contains(QLatin1Char('*')) ||
                    suffix.contains(QLatin1Char('?')) || suffix.contains(QLatin1Char('[')))
                    continue;
                list.append(QStringLiteral("*.") + suffix.toLower());
            }
        }
        list.sort();
        list.removeDuplicates();
        return list;
    }();
    return patterns;
}

struct FileTypeTable::Impl {
    // Lower-cased extension bytes (with the dot) -> index into descriptions_.
    std::unordered_map<std::string, uint32_t> byExtension;
    QHash<QString, uint32_t> byDescription;
    std::string key; // reused, so a look-up that hits allocates nothing
};

FileTypeTable::FileTypeTable() : impl_(std::make_shared<Impl>()) {
    descriptions_.emplace_back();
    impl_->byDescription.insert(QString(), 0);
}

FileTypeTable::FileTypeTable(const FileTypeTable& other)
    : descriptions_(other.descriptions_), impl_(std::make_shared<Impl>(*other.impl_)) {}

FileTypeTable& FileTypeTable::operator=(const FileTypeTable& other) {
    if (this != &other) {
        descriptions_ = other.descriptions_;
        impl_ = std::make_shared<Impl>(*other.impl_);
    }
    return *this;
}

uint32_t FileTypeTable::indexForName(std::string_view fileName) {
    const std::string_view extension = FileExtension(fileName);
    if (extension.empty()) return 0;
    std::string& key = impl_->key;
    key.resize(extension.size());
    for (size_t i = 0; i < extension.size(); ++i)
        key[i] = FoldAscii(extension[i]);
    const auto found = impl_->byExtension.find(key);
    if (found != impl_->byExtension.end()) return found->second;

    // Names are bytes; bytes that are not UTF-8 only matter for the display.
    const QString description =
        FileTypeName(QString::fromUtf8(extension.data(), static_cast<qsizetype>(extension.size())));
    uint32_t index = 0;
    const auto known = impl_->byDescription.constFind(description);
    if (known != impl_->byDescription.constEnd()) {
        index = known.value();
    } else {
        index = static_cast<uint32_t>(descriptions_.size());
        descriptions_.push_back(description);
        impl_->byDescription.insert(description, index);
    }
    impl_->byExtension.emplace(key, index);
    return index;
}

} // namespace quillon
