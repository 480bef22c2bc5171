# shellcheck shell=bash
# A private Wine under build/, started for one command and ended with it.

WINE_HOME=$BUILD/wine
WINE_SYSTEM_DIR=${WINE_SYSTEM_DIR:-/usr/lib/wine}
PREFIX_SETTINGS=("$ROOT/scripts/prefix.reg" "$ROOT/simulator/wine_device/veksim.reg")

wine() {
    "$ROOT/scripts/wine-run" "$@"
}

wineserver() {
    WINEPREFIX=$WINE_HOME/prefix WINEARCH=win32 "$WINE_SYSTEM_DIR/wineserver" "$@"
}

# Makes $WINE_HOME/loader, the command that runs a Windows program.
make_loader() {
    mkdir -p "$WINE_HOME/prefix"
    if "$WINE_SYSTEM_DIR/wine" --version >/dev/null 2>&1; then
        printf '#!/bin/sh\nexec "%s" "$@"\n' "$WINE_SYSTEM_DIR/wine" >"$WINE_HOME/loader"
    else
        make_emulated_loader
    fi
    chmod +x "$WINE_HOME/loader"
}

# For kernels that run no 32-bit Linux programs. Wine starts every process through a file
# wine-preloader beside its loader, so a copy of the loader with a script of that name beside it
# sends them all through qemu. The server runs natively.
make_emulated_loader() {
    need_qemu
    local tree=$WINE_HOME/emulated
    mkdir -p "$tree/lib/wine"
    cp --remove-destination "$WINE_SYSTEM_DIR/wine" "$tree/lib/wine/wine"
    printf '#!/bin/sh\nexec qemu-i386 "$@"\n' >"$tree/lib/wine/wine-preloader"
    chmod +x "$tree/lib/wine/wine-preloader"
    ln -sfn "$WINE_SYSTEM_DIR/wineserver64" "$tree/lib/wine/wineserver"
    ln -sfn /usr/lib/i386-linux-gnu "$tree/lib/i386-linux-gnu"
    ln -sfn /usr/share "$tree/share"
    printf '#!/bin/sh\nexec qemu-i386 "%s" "$@"\n' "$tree/lib/wine/wine" >"$WINE_HOME/loader"
}

# Wine's background processes inherit the output of the first program, so that one must be quiet.
boot_wine() {
    wineserver -p </dev/null >>"$WINE_HOME/boot.log" 2>&1
    wine wineboot "$@" </dev/null >>"$WINE_HOME/boot.log" 2>&1
}

stop_wine() {
    wineserver -k || true
    wineserver -w
}

make_prefix() {
    echo "Preparing the Wine prefix"
    boot_wine --init
    local file
    for file in "${PREFIX_SETTINGS[@]}"; do
        wine reg import "$file" >>"$WINE_HOME/boot.log" 2>&1
    done
    stop_wine
    cat "${PREFIX_SETTINGS[@]}" >"$WINE_HOME/prefix/imported"
}

# The simulated adapter from the release build starts with the prefix.
install_simulator() {
    local system=$WINE_HOME/prefix/drive_c/windows/system32
    cp "$BUILD/release/simulator/veksim_model.dll" "$system/"
    cp "$BUILD/release/simulator/veksim.sys" "$system/drivers/"
}

start_wine() {
    make_loader
    trap stop_wine EXIT
    stop_wine
    cat "${PREFIX_SETTINGS[@]}" | cmp -s - "$WINE_HOME/prefix/imported" || make_prefix
    install_simulator
    boot_wine
}
