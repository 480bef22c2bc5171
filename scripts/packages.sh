# shellcheck shell=bash
# Installs missing tools on Debian 12, and names them anywhere else.

as_root() {
    if ((EUID == 0)); then "$@"; else sudo "$@"; fi
}

is_debian_12() {
    grep -qsx 'ID=debian' /etc/os-release && grep -qsx 'VERSION_ID="12"' /etc/os-release
}

is_installed() {
    [[ $(dpkg-query --show --showformat='${db:Status-Status}' "$1" 2>/dev/null) == installed ]]
}

apt_install() {
    echo "Installing $*"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -qq --no-install-recommends "$@" >/dev/null
}

# Stops with advice unless this is a system that the scripts can install on.
require_debian_12() {
    is_debian_12 && return
    cat >&2 <<EOF
Packages are installed automatically on Debian 12 only. Please install your system's equivalent of
    $*
and run again with SKIP_PACKAGES=1.
EOF
    exit 1
}

need_packages() {
    [[ -z ${SKIP_PACKAGES:-} ]] || return 0
    local package missing=()
    for package in "$@"; do
        is_installed "$package" || missing+=("$package")
    done
    ((${#missing[@]} > 0)) || return 0

    require_debian_12 "${missing[@]}"
    if [[ ${missing[*]} == *:i386* ]]; then
        as_root dpkg --add-architecture i386
    fi
    apt_install "${missing[@]}"
}

# Wine is needed to build, too: the IDL compiler reads its oaidl.idl and stdole2.tlb.
need_compiler() {
    need_packages g++-mingw-w64-i686-posix mingw-w64-tools cmake ninja-build googletest \
        wine wine32:i386 wine64 libwine-dev
}

# Debian 12's own qemu-user (7.2) spins for 40 s whenever Wine starts, so take the backport.
need_qemu() {
    [[ -z ${SKIP_PACKAGES:-} ]] || return 0
    local major
    major=$(qemu-i386 --version 2>/dev/null | sed -n 's/.*version \([0-9]*\).*/\1/p') || true
    ((${major:-0} < 10)) || return 0

    require_debian_12 "qemu-user, version 10 or later"
    as_root apt-get update -qq
    if [[ -z $(mirror_of bookworm-backports) ]]; then
        echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg]" \
            "$(mirror_of bookworm) bookworm-backports main" |
            as_root tee /etc/apt/sources.list.d/bookworm-backports.list >/dev/null
    fi
    apt_install --target-release bookworm-backports qemu-user
}

# The address from which this machine already fetches a Debian suite.
mirror_of() {
    # shellcheck disable=SC2016 # $(REPO_URI) is apt's own placeholder.
    apt-get indextargets --format '$(REPO_URI)' "Codename: $1" 'Component: main' | sed -n 1p
}
