#!/usr/bin/env python3
"""The winget and Scoop manifests of a release in DIST: every file they name is in DIST with the
SHA-256 they give (and each installer's product code is its own), and they validate against the
published schemas in SCHEMAS, where that folder is there; where it is not, this says so and
skips only that.
  tests/manifests.py DIST SCHEMAS"""

import hashlib
import json
import pathlib
import subprocess
import sys

import jsonschema
import yaml


def fail(message):
    sys.exit(f"FAIL: {message}")


def named_file(dist, url, sha256):
    path = dist / url.rsplit("/", 1)[1]
    if not path.is_file():
        fail(f"{url} names no file of the release")
    if hashlib.sha256(path.read_bytes()).hexdigest() != sha256.lower():
        fail(f"{path.name}: the manifest's SHA-256 {sha256} is not the file's")
    return path


def main():
    dist, schemas = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    # winget reads YAML 1.2, where a version such as 1.10 stays a string: every scalar is one.
    manifests = [yaml.load(path.read_text(), Loader=yaml.BaseLoader) for path in (dist / "winget").glob("*.yaml")]
    winget = {manifest["ManifestType"]: manifest for manifest in manifests}
    if sorted(winget) != ["defaultLocale", "installer", "version"]:
        fail(f"winget/ holds {sorted(winget)}, not a version, a defaultLocale and an installer manifest")
    scoop = json.loads((dist / "tictactoe.json").read_text())

    kinds = set()
    for installer in winget["installer"]["Installers"]:
        path = named_file(dist, installer["InstallerUrl"], installer["InstallerSha256"])
        kinds.add((installer["Architecture"], installer["InstallerType"]))
        if installer["InstallerType"] == "msi":
            table = subprocess.run(["msiinfo", "export", str(path), "Property"], check=True, capture_output=True, text=True)
            if f"ProductCode\t{installer['ProductCode']}" not in table.stdout:
                fail(f"{path.name}'s product code is not {installer['ProductCode']}")
        else:
            nested = installer["NestedInstallerFiles"][0]
            if nested["PortableCommandAlias"] != "tictactoe" or installer["NestedInstallerType"] != "portable":
                fail(f"{path.name} is not a portable tictactoe: {installer}")
    if kinds != {(arch, kind) for arch in ("x86", "x64") for kind in ("msi", "zip")}:
        fail(f"the winget installers are {sorted(kinds)}")
    for arch in scoop["architecture"].values():
        named_file(dist, arch["url"], arch["hash"])
    print(f"ok: the manifests name {len(kinds)} installers and {len(scoop['architecture'])} Scoop downloads, hashes matching")

    if not schemas.is_dir():
        print(f"skipped: validating the manifests, as {schemas} is not there")
        return
    version = winget["version"]["ManifestVersion"]
    checks = [(f"manifest.{kind}.{version}.json", manifest, f"winget's {kind}") for kind, manifest in winget.items()]
    checks.append(("scoop.schema.json", scoop, "Scoop's"))
    for schema_file, manifest, name in checks:
        schema = json.loads((schemas / schema_file).read_text())
        errors = list(jsonschema.Draft7Validator(schema).iter_errors(manifest))
        if errors:
            fail(f"{name} manifest does not validate against {schema_file}: " + "; ".join(e.message for e in errors[:3]))
    print(f"ok: the manifests validate against {', '.join(c[0] for c in checks)}")


main()
