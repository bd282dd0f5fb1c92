// The sets of fonts that the page is tried with, each the only fonts a browser finds: Ghostscript's
// (fonts-urw-base35), which most Linux desktops have, DejaVu (fonts-dejavu-core) and Liberation
// (fonts-liberation). fontEnvironment(SET) gives the environment in which fontconfig, which the
// browsers on Linux ask for fonts, knows that set alone, with the system's rules for choosing
// among fonts; with no set, the machine's fonts.
"use strict";

const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");

const SETS = {
  urw: "/usr/share/fonts/opentype/urw-base35",
  dejavu: "/usr/share/fonts/truetype/dejavu",
  liberation: "/usr/share/fonts/truetype/liberation",
};

function fontEnvironment(set) {
  if (!set) {
    return {};
  }
  const fonts = SETS[set];
  if (fonts === undefined || !fs.existsSync(fonts)) {
    throw new Error(`no font set ${set} in ${fonts ?? "any folder"}: the sets are urw, dejavu and liberation, from Debian's ` +
      "fonts-urw-base35, fonts-dejavu-core and fonts-liberation (scripts/setup web installs them)");
  }
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), `tictactoe-fonts-${set}-`));
  const file = path.join(dir, "fonts.conf");
  fs.writeFileSync(file, `<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>${fonts}</dir>
  <cachedir>${path.join(dir, "cache")}</cachedir>
  <include ignore_missing="yes">/etc/fonts/conf.d</include>
</fontconfig>
`);
  return { FONTCONFIG_FILE: file };
}

module.exports = { SETS, fontEnvironment };
