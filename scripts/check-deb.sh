#!/usr/bin/env bash
# Builds the Debian packages from a configured and built build folder (default build/release)
# and checks them without installing: each package is unpacked into a throw-away root, its
# dependencies must name no -dev package, the desktop and AppStream files must validate (when
# the validators are present), and the unpacked zandor-pack and zandor-run pack and play the
# bundled example headless. Usage: scripts/check-deb.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build/release}")
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

(cd "$build" && cpack -G DEB >/dev/null)
for pkg in zandor-run zandor-pack; do
  deb=$(ls -t "$build"/${pkg}_*.deb | head -1)
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "deb: $(basename "$deb"): Depends: $depends"
  if grep -q -- '-dev' <<<"$depends"; then echo "deb: $pkg depends on a -dev package"; exit 1; fi
  dpkg-deb -x "$deb" "$root"
done

for f in usr/bin/zandor-run usr/bin/zandor-pack usr/share/man/man1/zandor-run.1.gz \
    usr/share/man/man1/zandor-pack.1.gz usr/share/applications/zandor-run.desktop \
    usr/share/mime/packages/zandor-run.xml usr/share/metainfo/org.zandor.Runner.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/zandor-run.svg usr/share/icons/hicolor/128x128/apps/zandor-run.png; do
  [ -e "$root/$f" ] || { echo "deb: missing /$f"; exit 1; }
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/zandor-run.desktop"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/org.zandor.Runner.metainfo.xml" >/dev/null ||
    appstreamcli validate --no-net "$root/usr/share/metainfo/org.zandor.Runner.metainfo.xml"
fi

examples=$(ls -d "$root"/usr/share/doc/*/examples/hello | head -1)
"$root/usr/bin/zandor-pack" "$examples" -o "$root/hello.zgd"
ALSOFT_DRIVERS=null "$root/usr/bin/zandor-run" --headless --unthrottled --max-steps 60 "$root/hello.zgd"
echo "deb: packages unpack, pack and play the example"
