#pragma once
// A small file system of a given type for a test: an image file made with
// mkfs and mounted through a loop device at a folder, unmounted and removed
// when the test ends. Mounting needs root (or a permitted user namespace):
// where it is not permitted, or the type's mkfs is missing, `skipReason()`
// says why and the test skips with that word.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <fstream>
#include <string>

namespace quillon::test {

class LoopMount {
public:
    // `type`: "btrfs", "xfs", "ext4"; the image goes next to `folder`
    // (XFS wants at least 300 MB).
    LoopMount(const std::string& type, const std::string& folder, int megabytes = 320)
        : folder_(folder), image_(folder + ".img") {
        std::filesystem::create_directories(folder_);
        { std::ofstream create(image_, std::ios::binary | std::ios::trunc); }
        std::error_code error;
        std::filesystem::resize_file(image_, static_cast<uintmax_t>(megabytes) << 20, error);
        if (error) {
            reason_ = "cannot make an image file: " + error.message();
            return;
        }
        const QString mkfs = "mkfs." + QString::fromStdString(type);
        QStringList quiet = type == "ext4" ? QStringList{"-q", "-F"} : QStringList{"-q"};
        if (!run(mkfs, quiet << QString::fromStdString(image_))) {
            reason_ = mkfs.toStdString() + " is missing or failed";
            return;
        }
        if (!run("mount", {"-o", "loop", QString::fromStdString(image_), QString::fromStdString(folder_)})) {
            reason_ = "mounting a " + type + " image is not permitted here";
            return;
        }
        mounted_ = true;
    }
    ~LoopMount() {
        if (mounted_) run("umount", {QString::fromStdString(folder_)});
        std::error_code ignored;
        std::filesystem::remove(image_, ignored);
    }
    LoopMount(const LoopMount&) = delete;
    LoopMount& operator=(const LoopMount&) = delete;

    const std::string& skipReason() const { return reason_; }
    bool mounted() const { return mounted_; }

private:
    static bool run(const QString& program, const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }

    std::string folder_, image_, reason_;
    bool mounted_ = false;
};

} // namespace quillon::test
