#!/usr/bin/env python3
"""Synthetic 'home directory' tree for the walker, duplicate-finder and removal benchmarks.

Usage: bench/gen_tree.py --files N --out DIR [--seed S] [--no-hidden]
                         [--hard-links] [--odd-names] [--epoch SECONDS] [--jobs 2]

Seeded and deterministic: the same arguments give the same tree (names, sizes, contents,
modification and access times, hard links) and a byte-identical manifest.

Shape (always):
  * ~N/15 folders (about 15 files per non-empty folder, lognormal-skewed: some hold
    hundreds of files, many intermediate ones none), depth <= 12 below DIR.
  * realistic names (word_word.ext, IMG_1234.JPG, 40-hex cache names, common names such
    as README.md / index.js / __init__.py repeated across many folders).
  * sizes ~ lognormal(median 1 KiB, sigma 2.2) + 0.05 % 'media' files (median 20 MiB);
    2 % empty files. Files over 16 KiB are sparse (2 KiB head + hole + 2 KiB tail), so
    1M files write ~2-3 GB although the apparent size is much larger.
  * ~10 % of files are exact copies of another file (groups of 2..~10; half keep the
    source's time, 60 % its name).
  * ~3 % reuse another file's name with different contents (half of those also its
    size), ~1 % are near duplicates (same size and head, another tail), which forces a
    comparison of the whole contents.
  * times skewed toward the recent, over ~15 years before EPOCH (default 2026-01-01
    00:00 UTC; the times do not depend on when the tree is made). Folders get EPOCH.
  With --no-hidden no folder or file name begins with a dot, so tools that skip hidden
  entries and tools that do not walk the same files.

These draw the same random sequence as the shared design generator the first recorded
results used: for the same --files/--seed/--no-hidden the folders, names, sizes, contents
and duplicate groups are the same; only the times differ (that one counted back from the
moment it ran).

On top, drawn from a random sequence of their own (the tree above stays the same):
  --hard-links  1 % of the non-empty files get 1-3 more names (hard links), half in
                their own folder under another name, half in another folder.
  --odd-names   a catalogue of awkward names: spaces (leading, trailing), a leading dash
                ('-rf', '--help', '-'), a newline and a tab in a name, shell and glob
                characters, bytes that are not UTF-8 (Latin-1, a cut UTF-8 sequence, an
                encoded surrogate), the same name in NFC and NFD, names differing only in
                case, names of exactly NAME_MAX (255) bytes (ASCII and two-byte UTF-8),
                odd folder names, a chain of 64 nested folders and a chain of 24 folders
                of 200-byte names (the path is longer than PATH_MAX). About half of
                these files are copies of tree files, so duplicate groups hold them too.
  Both are off by default: the recorded runs had neither, and peers' listings of
  duplicates are line-based (a newline in a name breaks them).

Writes DIR.manifest.json beside DIR (not inside it) with the ground truth:
  counts of the plan (as the shared generator: files, dirs, empty, exact_copies,
  dup_groups ... the planned groups), truth_nonempty_* (every set of at least two
  distinct files - inodes - of equal non-empty contents, chance collisions of tiny files
  included; hard links count once, as `jdupes -r` counts them), hard-link and odd-name
  counts, sparse_files, written_bytes, and the lists
    content_groups  every name (path below DIR) of a non-empty file whose contents
                    another name shares, one sorted list per contents (hard links are
                    separate names of one inode)
    link_groups     the names of each inode that has more than one.
  Paths are JSON strings: bytes that are not UTF-8 appear as lone surrogates
  (\\udc80-\\udcff, Python's surrogateescape): os.fsencode() gives the bytes back.
--truth-only prints the counts without writing anything.

Reference trees (docs/benchmarks.md), under the benchmark data folder
(QUILLON_BENCH_DATA, default bench/data):
  gen_tree.py --files 1000000 --seed 7 --no-hidden --out bench/data/tree1m
  gen_tree.py --files 1000000 --seed 7 --out bench/data/tree1mh     (hidden folders kept)
  gen_tree.py --files 200000 --seed 7 --no-hidden --out bench/data/tree200k
  gen_tree.py --files 20000 --seed 7 --no-hidden --out bench/data/tree20k
"""
import argparse, hashlib, json, math, os, random, sys, time, unicodedata
from multiprocessing import Pool

WORDS = ("report final draft notes budget invoice photo image video backup data test main "
         "config setup index util helper module core common shared build release debug "
         "project alpha beta gamma delta client server api model view controller service "
         "cache temp log archive music song track album doc manual readme license changelog "
         "summary meeting letter resume thesis chapter figure table chart slide deck scan "
         "receipt tax bank statement holiday family trip wedding party screenshot download "
         "install package library plugin theme style script tool widget layout render parse "
         "stream buffer queue worker task event handler router schema migration fixture "
         "sample example demo tutorial lesson exercise solution homework lecture").split()
DIRWORDS = ("Documents Downloads Pictures Music Videos Desktop src lib include bin share "
            "build dist out target node_modules .cache .config .local vendor third_party "
            "assets static img css js tests docs examples old backup archive 2015 2016 2017 "
            "2018 2019 2020 2021 2022 2023 2024 projects work personal photos camera "
            "scans invoices taxes music albums games saves mods plugins themes tmp misc "
            "data raw processed results figures papers drafts notes site public private "
            "internal cmd pkg utils common core modules components pages views models").split()
EXTS = [(".txt", 8), (".jpg", 10), (".JPG", 3), (".png", 8), (".pdf", 5), (".c", 3), (".h", 3),
        (".cpp", 3), (".py", 6), (".js", 8), (".json", 6), (".html", 3), (".css", 2),
        (".md", 3), (".log", 3), (".o", 2), (".so", 1), (".mp3", 3), (".mp4", 1),
        (".docx", 2), (".xlsx", 1), (".zip", 1), (".gz", 1), (".xml", 2), (".yml", 2),
        (".sh", 1), (".go", 1), (".rs", 1), (".java", 2), (".class", 2), ("", 3)]
COMMON = ["README.md", "index.js", "__init__.py", "Makefile", "package.json", ".gitignore",
          "LICENSE", "config.json", "setup.py", "main.c", "index.html", "style.css",
          "Thumbs.db", ".DS_Store", "desktop.ini", "CMakeLists.txt", "go.mod", "Cargo.toml"]
SPARSE_MIN = 16 * 1024   # files bigger than this are sparse
HEADTAIL = 2048
DEFAULT_EPOCH = 1767225600  # 2026-01-01 00:00:00 UTC
LINK_RATE = 0.01
PATH_MAX = 4096


def pattern(cid, n):
    blk = hashlib.blake2b(cid.to_bytes(8, "little"), digest_size=64).digest()
    return (blk * (n // 64 + 1))[:n]


def content_chunks(size, chead, ctail):
    """Return list of (offset, bytes) to write; file is truncated to size (holes=zeros)."""
    if size == 0:
        return []
    tailn = min(64, size)
    if size <= SPARSE_MIN:
        return [(0, pattern(chead, size - tailn) + pattern(ctail ^ 0x5a5a5a5a, tailn))]
    head = pattern(chead, HEADTAIL)
    tail = pattern(chead, HEADTAIL - 64) + pattern(ctail ^ 0x5a5a5a5a, 64)
    return [(0, head), (size - HEADTAIL, tail)]


def content_key(size, chead, ctail):
    """Equal keys <=> equal contents (files of up to 64 bytes are their tail alone)."""
    return (size, pattern(ctail ^ 0x5a5a5a5a, size)) if size <= 64 else (size, chead, ctail)


def make_name(rng, exts, cum, common):
    r = rng.random()
    if r < 0.05:
        return rng.choice(common)
    if r < 0.10:
        return "%040x" % rng.getrandbits(160)
    if r < 0.20:
        return "IMG_%04d%s" % (rng.randrange(10000), rng.choice([".JPG", ".jpg", ".png", ".HEIC"]))
    ext = rng.choices(exts, cum_weights=cum)[0]
    if r < 0.55:
        return "%s_%s%s" % (rng.choice(WORDS), rng.choice(WORDS), ext)
    if r < 0.80:
        return "%s-%d%s" % (rng.choice(WORDS), rng.randrange(1000), ext)
    return "%s%s%s" % (rng.choice(WORDS).capitalize(), rng.choice(WORDS).capitalize(), ext)


def unique_name(taken, name):
    """name, or 'name (k).ext' with the first k that is free in the folder; marks it taken.
    Names are str in the base plan and bytes after it."""
    nm, k = name, 1
    while nm in taken:
        k += 1
        if isinstance(name, bytes):
            b, dot, e = name.rpartition(b".")
            nm = (b + b" (%d)." % k + e) if dot and b else name + b" (%d)" % k
        else:
            b, dot, e = name.rpartition(".")
            nm = ("%s (%d).%s" % (b, k, e)) if dot and b else "%s (%d)" % (name, k)
    taken.add(nm)
    return nm


class Plan:
    """Folders (relative paths as bytes, parents before children), files
    [folder, name bytes, size, chead, ctail, mtime] and extra names of files (hard links)."""

    def __init__(self):
        self.dirs = []        # bytes, b"" is the root
        self.parents = []
        self.files = []
        self.links = []       # (folder, name bytes, index of the file linked to)
        self.taken = []       # per folder: names in use (str for the base plan, bytes after)
        self.gt = {}


def build_plan(n, seed, fpd, max_depth, epoch, dirwords, common):
    rng = random.Random(seed)
    exts = [e for e, _ in EXTS]
    cum, c = [], 0
    for _, w in EXTS:
        c += w; cum.append(c)
    ndirs = max(1, n // fpd)
    # folder tree: each new folder draws a target depth from a fixed profile (peak ~6,
    # tail to max_depth) and attaches to a folder one level up, half uniformly, half
    # preferentially (by child count) so some folders become hubs (node_modules-like).
    prof = [0.1, 2, 6, 11, 14, 15, 14, 12, 10, 7, 5, 4] + [3] * max(0, max_depth - 12)
    prof = prof[:max_depth]
    pc, s = [], 0.0
    for x in prof:
        s += x; pc.append(s)
    parents, depth, dnames, children = [-1], [0], [""], [set()]
    level = {0: [0]}        # uniform pick list per depth
    pref = {0: [0]}         # preferential pick list per depth (folder repeated per child)
    for i in range(1, ndirs):
        td = rng.choices(range(1, max_depth + 1), cum_weights=pc)[0] if i > 8 else 1
        while td - 1 not in level:
            td -= 1
        lv = td - 1
        p = rng.choice(level[lv]) if rng.random() < 0.5 else rng.choice(pref[lv])
        base = rng.choice(dirwords) if rng.random() < 0.6 else "%s_%s" % (rng.choice(WORDS), rng.choice(WORDS))
        name, k = base, 1
        while name in children[p]:
            k += 1; name = "%s%d" % (base, k)
        children[p].add(name)
        parents.append(p); depth.append(td); dnames.append(name); children.append(set())
        level.setdefault(td, []).append(i); pref.setdefault(td, []).append(i)
        pref[lv].append(p)
    paths = [""] * ndirs
    for i in range(1, ndirs):
        paths[i] = dnames[i] if parents[i] == 0 else paths[parents[i]] + "/" + dnames[i]
    # skewed files per folder: lognormal weights; folders with children get fewer files
    w = [rng.lognormvariate(0, 1.6) * (0.3 if children[i] else 1.0) for i in range(ndirs)]
    cw, s = [], 0.0
    for x in w:
        s += x; cw.append(s)
    fdir = rng.choices(range(ndirs), cum_weights=cw, k=n)
    files = []          # [folder, name, size, chead, ctail, mtime]
    taken = [set(children[i]) for i in range(ndirs)]   # no file/folder name clash
    originals = []      # indices of non-empty originals
    dup_sources = []    # sources already duplicated (to grow groups)
    group_of = {}       # source index -> indices (planned exact-copy groups)
    stats = dict(empty=0, exact_copies=0, namedup_diff=0, namedup_samesize=0, near_dup=0, media=0)

    for i in range(n):
        d = fdir[i]
        mt = epoch - min(rng.expovariate(1 / (2 * 365 * 86400.0)), 15 * 365 * 86400.0)
        r = rng.random()
        if r < 0.02:
            stats["empty"] += 1
            files.append([d, unique_name(taken[d], make_name(rng, exts, cum, common)), 0, i, i, mt])
            continue
        if r < 0.12 and originals:
            if dup_sources and rng.random() < 0.3:
                src = rng.choice(dup_sources)
            else:
                src = rng.choice(originals)
                if src not in group_of:
                    group_of[src] = [src]; dup_sources.append(src)
            sf = files[src]
            name = sf[1] if rng.random() < 0.6 else make_name(rng, exts, cum, common)
            files.append([d, unique_name(taken[d], name), sf[2], sf[3], sf[4], sf[5] if rng.random() < 0.5 else mt])
            group_of[src].append(i)
            stats["exact_copies"] += 1
            continue
        if rng.random() < 0.0005:
            size = min(int(rng.lognormvariate(math.log(20 << 20), 1.2)), 4 << 30); stats["media"] += 1
        else:
            size = max(1, int(rng.lognormvariate(math.log(1024), 2.2)))
        name, chead, ctail = make_name(rng, exts, cum, common), i, i
        if originals and r < 0.15:            # same name, different contents
            o = files[rng.choice(originals)]
            name = o[1]; stats["namedup_diff"] += 1
            if rng.random() < 0.5:
                size = o[2]; stats["namedup_samesize"] += 1
        elif originals and r < 0.16:          # near duplicate: same size and head, other tail
            o = files[rng.choice(originals)]
            size, chead = o[2], o[3]; stats["near_dup"] += 1
        files.append([d, unique_name(taken[d], name), size, chead, ctail, mt])
        originals.append(i)
    groups = [g for g in group_of.values() if len(g) > 1]
    gt = dict(files=n, dirs=ndirs, max_depth=max(depth), **stats,
              dup_groups=len(groups), files_in_dup_groups=sum(len(g) for g in groups),
              redundant_copies=sum(len(g) - 1 for g in groups),
              apparent_bytes=sum(f[2] for f in files),
              dup_group_size_hist={})
    for g in groups:
        k = str(len(g)); gt["dup_group_size_hist"][k] = gt["dup_group_size_hist"].get(k, 0) + 1
    dh = {}
    for x in depth:
        dh[x] = dh.get(x, 0) + 1
    gt["dir_depth_hist"] = dh
    per = [0] * ndirs
    for f in files:
        per[f[0]] += 1
    ne = sorted(x for x in per if x)
    gt["nonempty_dirs"] = len(ne)
    gt["files_per_nonempty_dir"] = dict(mean=round(n / len(ne), 1), median=ne[len(ne) // 2],
                                        p90=ne[int(len(ne) * .9)], max=ne[-1])
    plan = Plan()
    plan.dirs = [p.encode() for p in paths]
    plan.parents = parents
    plan.files = [[f[0], f[1].encode()] + f[2:] for f in files]
    plan.taken = [{x.encode() for x in t} for t in taken]
    plan.gt = gt
    return plan


def add_dir(plan, parent, name):
    name = unique_name(plan.taken[parent], name)
    plan.dirs.append(name if parent == 0 else plan.dirs[parent] + b"/" + name)
    plan.parents.append(parent)
    plan.taken.append(set())
    return len(plan.dirs) - 1


def add_hard_links(plan, rng):
    """1 % of the non-empty files get one to three more names."""
    nonempty = [i for i, f in enumerate(plan.files) if f[2] > 0]
    count = max(1, round(len(nonempty) * LINK_RATE)) if nonempty else 0
    base_dirs = len(plan.dirs)
    for i in sorted(rng.sample(nonempty, count)):
        f = plan.files[i]
        for _ in range(rng.choice((1, 1, 2, 3))):
            if rng.random() < 0.5:
                d = f[0]
                stem, dot, ext = f[1].rpartition(b".")
                name = (stem + b" link." + ext) if dot and stem else f[1] + b" link"
            else:
                d = rng.randrange(base_dirs)
                name = f[1]
            plan.links.append((d, unique_name(plan.taken[d], name), i))
    plan.gt["hard_linked_files"] = count
    plan.gt["hard_link_names"] = len(plan.links)


ODD_FILES = [
    b"with space.txt", b"  two leading spaces.txt", b"trailing space.txt ", b" ",
    b"-rf", b"--help", b"-", b"-n.txt",
    b"line\nbreak.txt", b"\nleading newline", b"tab\there.txt",
    b"back\\slash.txt", b"quote'single\".txt", b"star*question?.txt", b"[brackets].txt",
    b"$HOME and `cmd`.txt", b"semi;colon&amp|pipe>.txt", b"percent%s%d.txt",
    b"caf\xe9 latin1.txt", b"\xff\xfe\xfd.bin", b"cut utf8 \xc3.txt", b"\xed\xa0\x80 surrogate.txt",
    b"\x7f delete char.txt", b"\x01\x02 control.txt",
    unicodedata.normalize("NFC", "caf\u00e9.txt").encode(),
    unicodedata.normalize("NFD", "caf\u00e9.txt").encode(),
    "\u65e5\u672c\u8a9e\u306e\u30d5\u30a1\u30a4\u30eb.txt".encode(),
    "emoji \U0001F600.png".encode(), "right\u202eto\u202cleft.txt".encode(),
    b"Case.TXT", b"case.txt", b"CASE.txt",
    b"L" * 255, b"N" * 251 + b".txt", ("\u00e9" * 126 + ".md").encode(),
    b"dots...", b"ends with dot.",
]
ODD_DIRS = [b"folder with spaces", b"-dash folder", b"dir \xe9 latin1", b"new\nline folder",
            b"D" * 255, "\u00fcml\u00e4ut".encode()]


def add_odd_names(plan, rng, epoch):
    """The catalogue above in random folders, odd folders with a few files each and the two
    deep chains; about half the files are copies of tree files."""
    base_dirs = len(plan.dirs)
    nonempty = [i for i, f in enumerate(plan.files) if f[2] > 0]
    next_id = len(plan.files)       # content ids past the base plan's
    placed = []

    def add_file(d, name):
        nonlocal next_id
        if nonempty and rng.random() < 0.5:
            s = plan.files[rng.choice(nonempty)]
            size, chead, ctail, mt = s[2], s[3], s[4], s[5]
        else:
            size = max(1, int(rng.lognormvariate(math.log(1024), 2.2)))
            chead = ctail = next_id
            next_id += 1
            mt = epoch - rng.randrange(15 * 365 * 86400)
        plan.files.append([d, unique_name(plan.taken[d], name), size, chead, ctail, mt])
        placed.append(len(plan.files) - 1)

    # names that must share a folder to mean anything (NFC/NFD, case) go together
    together = rng.randrange(base_dirs)
    for name in ODD_FILES:
        shared = name.lower().startswith(b"case") or name.startswith(b"caf")
        add_file(together if shared else rng.randrange(base_dirs), name)
    odd_dirs = []
    for name in ODD_DIRS:
        d = add_dir(plan, rng.randrange(base_dirs), name)
        odd_dirs.append(d)
        for k in range(3):
            add_file(d, b"inside %d.txt" % k)
    # many levels, and a path longer than PATH_MAX (24 x 201 bytes)
    d = rng.randrange(base_dirs)
    for k in range(64):
        d = add_dir(plan, d, b"level%02d" % k)
    add_file(d, b"bottom of 64 levels.txt")
    d = rng.randrange(base_dirs)
    for k in range(24):
        d = add_dir(plan, d, (b"long%02d_" % k) + b"x" * 193)
    add_file(d, b"beyond PATH_MAX.txt")
    plan.gt["odd_name_files"] = len(placed)
    plan.gt["odd_name_dirs"] = len(plan.dirs) - base_dirs
    plan.gt["longest_path_bytes"] = max(len(plan.dirs[plan.files[i][0]]) + 1 + len(plan.files[i][1])
                                        for i in placed)


def text(path):
    return path.decode("utf-8", "surrogateescape")


def relpath(plan, d, name):
    return name if d == 0 else plan.dirs[d] + b"/" + name


def ground_truth(plan):
    """Content groups (every name) and link groups, and the shared generator's truth counts
    over distinct files (inodes)."""
    gt = plan.gt
    names_of = {}                       # file index -> its names
    for i, f in enumerate(plan.files):
        names_of[i] = [relpath(plan, f[0], f[1])]
    for d, name, i in plan.links:
        names_of[i].append(relpath(plan, d, name))
    by_content = {}
    for i, f in enumerate(plan.files):
        if f[2] > 0:
            by_content.setdefault(content_key(f[2], f[3], f[4]), []).append(i)
    inode_groups = [g for g in by_content.values() if len(g) > 1]
    gt["truth_nonempty_dup_groups"] = len(inode_groups)
    gt["truth_nonempty_files_in_dup_groups"] = sum(len(g) for g in inode_groups)
    gt["truth_nonempty_redundant"] = sum(len(g) - 1 for g in inode_groups)
    content_groups = []
    for g in by_content.values():
        names = sorted(p for i in g for p in names_of[i])
        if len(names) > 1:
            content_groups.append(names)
    content_groups.sort()
    link_groups = sorted(sorted(v) for v in names_of.values() if len(v) > 1)
    gt["content_groups_by_name"] = len(content_groups)
    gt["names_in_content_groups"] = sum(len(g) for g in content_groups)
    gt["total_file_names"] = len(plan.files) + len(plan.links)
    gt["total_inodes"] = len(plan.files)
    gt["total_dirs"] = len(plan.dirs)
    gt["sparse_files"] = sum(1 for f in plan.files if f[2] > SPARSE_MIN)
    gt["written_bytes"] = sum(2 * HEADTAIL if f[2] > SPARSE_MIN else f[2] for f in plan.files)
    return [[text(p) for p in g] for g in content_groups], [[text(p) for p in g] for g in link_groups]


def open_dir(root_fd, rel):
    """An fd of the folder rel below root_fd, one level at a time when the path is long."""
    if not rel:
        return os.dup(root_fd)
    if len(rel) < PATH_MAX - 256:
        return os.open(rel, os.O_RDONLY | os.O_DIRECTORY, dir_fd=root_fd)
    fd = os.dup(root_fd)
    for part in rel.split(b"/"):
        nfd = os.open(part, os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
        os.close(fd)
        fd = nfd
    return fd


def write_dir(args):
    root, rel, flist = args
    rfd = os.open(root, os.O_RDONLY | os.O_DIRECTORY)
    dfd = open_dir(rfd, rel)
    os.close(rfd)
    try:
        for name, size, chead, ctail, mt in flist:
            fd = os.open(name, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644, dir_fd=dfd)
            for off, data in content_chunks(size, chead, ctail):
                os.pwrite(fd, data, off)
            if size > SPARSE_MIN:
                os.ftruncate(fd, size)
            os.close(fd)
            os.utime(name, (mt, mt), dir_fd=dfd)
    finally:
        os.close(dfd)
    return len(flist)


def write_tree(plan, out, jobs, epoch):
    root = os.fsencode(out)
    os.makedirs(root, exist_ok=False)
    rfd = os.open(root, os.O_RDONLY | os.O_DIRECTORY)
    try:
        for d in range(1, len(plan.dirs)):          # parents come before their children
            rel = plan.dirs[d]
            parent, _, name = rel.rpartition(b"/")
            pfd = open_dir(rfd, parent)
            os.mkdir(name, 0o755, dir_fd=pfd)
            os.close(pfd)
        bydir = {}
        for f in plan.files:
            bydir.setdefault(f[0], []).append(tuple(f[1:]))
        work = [(root, plan.dirs[d], fl) for d, fl in sorted(bydir.items())]
        with Pool(jobs) as pool:
            for _ in pool.imap_unordered(write_dir, work, chunksize=64):
                pass
        for d, name, i in plan.links:
            f = plan.files[i]
            sfd, dfd = open_dir(rfd, plan.dirs[f[0]]), open_dir(rfd, plan.dirs[d])
            os.link(f[1], name, src_dir_fd=sfd, dst_dir_fd=dfd, follow_symlinks=False)
            os.close(sfd); os.close(dfd)
        for d in range(len(plan.dirs) - 1, -1, -1):  # children first: a folder's own times last
            fd = open_dir(rfd, plan.dirs[d])
            os.utime(fd, (epoch, epoch))
            os.close(fd)
    finally:
        os.close(rfd)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--files", type=int, required=True)
    ap.add_argument("--out", help="the tree's folder (must not exist); the manifest is OUT.manifest.json")
    ap.add_argument("--seed", type=int, default=42)
    ap.add_argument("--files-per-dir", type=int, default=15)
    ap.add_argument("--max-depth", type=int, default=12)
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--epoch", type=int, default=DEFAULT_EPOCH,
                    help="the times are counted back from this (seconds since 1970, default 2026-01-01)")
    ap.add_argument("--no-hidden", action="store_true",
                    help="no names beginning with a dot (fair comparisons with tools that skip hidden entries)")
    ap.add_argument("--hard-links", action="store_true", help="1 %% of the non-empty files get more names")
    ap.add_argument("--odd-names", action="store_true",
                    help="spaces, dashes, newlines, non-UTF-8 bytes, NAME_MAX names, deep paths")
    ap.add_argument("--truth-only", action="store_true",
                    help="print the counts of the plan (same arguments and seed) without writing files")
    a = ap.parse_args()
    if a.files < 1:
        ap.error("--files must be at least 1")
    if not a.truth_only and not a.out:
        ap.error("--out is needed unless --truth-only")
    dirwords, common = DIRWORDS, COMMON
    if a.no_hidden:
        dirwords = [w for w in DIRWORDS if not w.startswith(".")]
        common = [w for w in COMMON if not w.startswith(".")]
    t0 = time.time()
    plan = build_plan(a.files, a.seed, a.files_per_dir, a.max_depth, a.epoch, dirwords, common)
    extras = random.Random("quillon gen_tree extras %d" % a.seed)
    if a.hard_links:
        add_hard_links(plan, extras)
    if a.odd_names:
        add_odd_names(plan, extras, a.epoch)
    plan.gt["options"] = dict(seed=a.seed, files_per_dir=a.files_per_dir, max_depth=a.max_depth,
                              epoch=a.epoch, no_hidden=a.no_hidden, hard_links=a.hard_links,
                              odd_names=a.odd_names)
    content_groups, link_groups = ground_truth(plan)
    gt = plan.gt
    if a.truth_only:
        gt.pop("dir_depth_hist"); gt.pop("dup_group_size_hist")
        print(json.dumps(gt)); return
    print("plan: %.1fs" % (time.time() - t0), file=sys.stderr)
    write_tree(plan, a.out, a.jobs, a.epoch)
    print("written: %.1fs" % (time.time() - t0), file=sys.stderr)
    with open(a.out.rstrip("/") + ".manifest.json", "w") as fh:
        json.dump(dict(gt, content_groups=content_groups, link_groups=link_groups), fh, indent=1)
        fh.write("\n")
    print(json.dumps(gt, indent=1))


if __name__ == "__main__":
    main()
