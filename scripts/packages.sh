# Sourced by scripts/setup.sh and bench/setup.sh: the Debian packages the build
# and the tests need, and install_missing, which calls apt-get only for the
# packages that are not installed yet.

build_packages=(cmake g++ make pkg-config qt6-base-dev qt6-charts-dev qt6-qpa-plugins
                libzip-dev zlib1g-dev libgtest-dev libgmock-dev
                desktop-file-utils appstream dpkg-dev lintian man-db
                libxxhash-dev python3 dbus btrfs-progs xfsprogs)

install_missing() { # PACKAGE...
    local p missing=() sudo=()
    for p in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$p")
        fi
    done
    [ "${#missing[@]}" -gt 0 ] || return 0
    echo "Installing missing packages: ${missing[*]}"
    if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
}
