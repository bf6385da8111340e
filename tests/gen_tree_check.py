#!/usr/bin/env python3
"""bench/gen_tree.py: the same seed gives the same tree and a byte-identical manifest, another
seed another tree, and the manifest's ground truth is what is on disk.
Usage: gen_tree_check.py GEN_TREE WORK   (WORK is made afresh and removed)"""
import hashlib, json, os, shutil, stat, subprocess, sys

gen, work = sys.argv[1], sys.argv[2]
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what, file=sys.stderr)


def generate(name, seed):
    out = os.path.join(work, name)
    subprocess.run([sys.executable, gen, "--files", "2000", "--seed", str(seed), "--hard-links",
                    "--odd-names", "--out", out], check=True, stdout=subprocess.DEVNULL)
    with open(out + ".manifest.json", "rb") as fh:
        return out, fh.read()


def listing(root):
    """Every entry below root: path, kind, mode, size, times, a hash of the contents and the
    first path of its inode; fwalk works through folder descriptors, so paths longer than
    PATH_MAX are read too."""
    entries, first_of_inode, blocks = [], {}, {}
    for top, dirs, files, dfd in os.fwalk(os.fsencode(root)):
        rel = os.path.relpath(top, os.fsencode(root))
        rel = b"" if rel == b"." else rel + b"/"
        for name in sorted(dirs):
            st = os.stat(name, dir_fd=dfd, follow_symlinks=False)
            entries.append([rel + name, "d", st.st_mode, st.st_mtime_ns])
        for name in sorted(files):
            st = os.stat(name, dir_fd=dfd, follow_symlinks=False)
            check(stat.S_ISREG(st.st_mode), "%r is a regular file" % (rel + name))
            fd = os.open(name, os.O_RDONLY | os.O_NOATIME, dir_fd=dfd)  # the times stay as made
            h = hashlib.sha256()
            while chunk := os.read(fd, 1 << 20):
                h.update(chunk)
            os.close(fd)
            path = rel + name
            first_of_inode[st.st_ino] = min(path, first_of_inode.get(st.st_ino, path))
            blocks[path] = (st.st_size, st.st_blocks * 512)
            entries.append([path, "f", st.st_mode, st.st_size, st.st_mtime_ns, st.st_atime_ns,
                            h.hexdigest(), st.st_ino])
    # inode numbers differ between trees; the inode's first name stands for it
    for e in entries:
        if e[1] == "f":
            e[7] = first_of_inode[e[7]]
    return sorted(tuple(e) for e in entries), blocks


def inode_names(root):
    names = {}
    for top, _, files, dfd in os.fwalk(os.fsencode(root)):
        rel = os.path.relpath(top, os.fsencode(root))
        rel = b"" if rel == b"." else rel + b"/"
        for name in files:
            st = os.stat(name, dir_fd=dfd, follow_symlinks=False)
            names.setdefault(st.st_ino, []).append(rel + name)
    return {i: sorted(v) for i, v in names.items()}


shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
try:
    a, ma = generate("a", 1)
    b, mb = generate("b", 1)
    c, mc = generate("c", 2)
    check(ma == mb, "the same seed gives a byte-identical manifest")
    check(ma != mc, "another seed gives another manifest")
    la, blocks = listing(a)
    lb, _ = listing(b)
    lc, _ = listing(c)
    check(la == lb, "the same seed gives the same tree (names, modes, sizes, times, contents)")
    check(la != lc, "another seed gives another tree")
    ia, ib = inode_names(a), inode_names(b)
    check(sorted(ia.values()) == sorted(ib.values()), "the same seed gives the same hard links")

    m = json.loads(ma)
    fs = lambda group: sorted(os.fsencode(p) for p in group)
    # hard links as written
    links = sorted(v for v in ia.values() if len(v) > 1)
    check(links == sorted(fs(g) for g in m["link_groups"]), "link_groups are the tree's inodes of several names")
    check(len(links) == m["hard_linked_files"] > 0, "hard_linked_files counts them")
    # contents: every name, and distinct inodes
    digest = {e[0]: e[6] for e in la if e[1] == "f" and e[3] > 0}
    by_hash = {}
    for path, h in digest.items():
        by_hash.setdefault(h, []).append(path)
    groups = sorted(sorted(g) for g in by_hash.values() if len(g) > 1)
    check(groups == sorted(fs(g) for g in m["content_groups"]), "content_groups are the tree's equal contents")
    inode_of = {p: i for i, names in ia.items() for p in names}
    distinct = [len({inode_of[p] for p in g}) for g in groups]
    distinct = [x for x in distinct if x > 1]
    check(len(distinct) == m["truth_nonempty_dup_groups"], "truth_nonempty_dup_groups")
    check(sum(distinct) == m["truth_nonempty_files_in_dup_groups"], "truth_nonempty_files_in_dup_groups")
    files = [e for e in la if e[1] == "f"]
    check(len(files) == m["total_file_names"], "total_file_names")
    check(len(ia) == m["total_inodes"], "total_inodes")
    check(sum(1 for e in la if e[1] == "d") + 1 == m["total_dirs"], "total_dirs")
    check(sum(e[3] for e in files if e[0] in {v[0] for v in ia.values()}) ==
          sum(s for s, _ in (blocks[v[0]] for v in ia.values())), "sizes")
    sparse = [p for p, (size, alloc) in blocks.items() if size > 16384]
    check(sum(1 for v in ia.values() if blocks[v[0]][0] > 16384) == m["sparse_files"] > 0, "sparse_files")
    check(all(blocks[p][1] < blocks[p][0] for p in sparse), "files over 16 KiB have holes")
    check(all(e[4] <= m["options"]["epoch"] * 10**9 for e in files), "file times lie before the epoch")
    # the odd names made it to disk as bytes
    paths = [e[0] for e in la]
    names = [p.rsplit(b"/", 1)[-1] for p in paths]
    for what, test in [("a newline in a name", lambda n: b"\n" in n),
                       ("a leading dash", lambda n: n.startswith(b"-")),
                       ("a leading space", lambda n: n.startswith(b" ")),
                       ("bytes that are not UTF-8", lambda n: not n.decode("utf-8", "ignore").encode() == n),
                       ("a name of 255 bytes", lambda n: len(n) == 255)]:
        check(any(test(n) for n in names), what)
    check(max(len(p) for p in paths) > 4096, "a path longer than PATH_MAX")
    check(max(p.count(b"/") for p in paths) >= 64, "64 nested folders")
finally:
    shutil.rmtree(work, ignore_errors=True)
print("gen_tree check: %s" % ("FAILED: " + "; ".join(failures) if failures else "passed"))
sys.exit(1 if failures else 0)
