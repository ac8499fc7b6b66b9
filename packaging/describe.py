#!/usr/bin/python3
"""The update description of a build's folder: what the updater fetches at
UpdateInfoUrl, written by the ship build beside the packages it names, and
the version text that publishes it.

Usage: describe.py --check-url URL
       describe.py --write FOLDER --url URL --stamp STAMP --name NAME
       describe.py --check FOLDER

--check-url: the address the build's folders are published under must be an
  https:// address (plain http:// on the loopback only), as the updater takes
  a package's address.
--write: writes FOLDER/guncelleme.txt (Version, ExeUrl/ExeSize/ExeSha256 of
  ToviraB2b.exe, MsiUrl/MsiSize/MsiSha256 of the folder's package) and
  FOLDER/surum.txt (the version text), the packages' addresses being
  URL + NAME (the folder's name once published) + "/" + the file's name;
  then checks them as --check does.
--check: the description is read as the updater reads it, and each package
  it names must lie beside it with the size and SHA-256 it gives; the version
  text must be its Version. What is wrong is named, exit code 2.
"""
import argparse
import hashlib
import re
import sys
from pathlib import Path
from urllib.parse import quote, unquote, urlsplit

DESCRIPTION = "guncelleme.txt"
VERSION_TEXT = "surum.txt"
LAUNCHER = "ToviraB2b.exe"
KINDS = ("Exe", "Msi")
MAX_PACKAGE_BYTES = 256 * 1024 * 1024


class Refused(Exception):
    pass


def is_loopback(host):
    host = host.lower()
    return host in ("localhost", "::1") or bool(re.fullmatch(r"127\.\d+\.\d+\.\d+", host))


def accepted_address(url):
    """As the updater takes a package's address: https://, or plain http://
    on the loopback only, printable ASCII without spaces."""
    if not url or any(ord(c) <= 32 or ord(c) >= 127 for c in url):
        return False
    parts = urlsplit(url)
    if parts.scheme.lower() == "https":
        return bool(parts.hostname)
    return parts.scheme.lower() == "http" and bool(parts.hostname) and is_loopback(parts.hostname)


def read_description(text):
    """{key: value} of a description, by the updater's rules: key=value lines,
    # comments, each key once, Version and at least one whole package."""
    values = {}
    for line in text.splitlines():
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        if "=" not in line:
            raise Refused(f"a line is not key=value: {line!r}")
        key, _, value = line.partition("=")
        key = key.strip()
        if key in values:
            raise Refused(f"{key} is there twice")
        values[key] = value.strip()
    if not values.get("Version"):
        raise Refused("it has no Version")
    kinds = [k for k in KINDS if any(f"{k}{part}" in values for part in ("Url", "Size", "Sha256"))]
    if not kinds:
        raise Refused("it names no package")
    for kind in kinds:
        if not accepted_address(values.get(f"{kind}Url", "")):
            raise Refused(f"{kind}Url is not an https:// address (plain http:// on the loopback only)")
        if not re.fullmatch(r"\d{1,12}", values.get(f"{kind}Size", "")) or \
                not 0 < int(values[f"{kind}Size"]) <= MAX_PACKAGE_BYTES:
            raise Refused(f"{kind}Size is not a size in bytes")
        if not re.fullmatch(r"[0-9a-fA-F]{64}", values.get(f"{kind}Sha256", "")):
            raise Refused(f"{kind}Sha256 is not 64 hex digits")
    return values


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def check_folder(folder):
    """The description of FOLDER, checked against the files beside it; returns its values."""
    folder = Path(folder)
    try:
        text = (folder / DESCRIPTION).read_text(encoding="utf-8")
    except OSError as error:
        raise Refused(f"no {DESCRIPTION} in {folder}: {error.strerror}")
    try:
        values = read_description(text)
    except Refused as error:
        raise Refused(f"{folder / DESCRIPTION} cannot be used: {error}")
    for kind in KINDS:
        if f"{kind}Url" not in values:
            continue
        name = unquote(urlsplit(values[f"{kind}Url"]).path.rsplit("/", 1)[-1])
        package = folder / name
        if not name or not package.is_file():
            raise Refused(f"{kind}Url names {name or 'no file'}, which is not beside {DESCRIPTION} in {folder}")
        size = package.stat().st_size
        if size != int(values[f"{kind}Size"]):
            raise Refused(f"{kind}Size is {values[kind + 'Size']}, but {name} has {size} bytes")
        if sha256(package) != values[f"{kind}Sha256"].lower():
            raise Refused(f"{kind}Sha256 does not match {name} beside it")
    version_text = folder / VERSION_TEXT
    if version_text.is_file() and version_text.read_text(encoding="utf-8").strip() != values["Version"]:
        raise Refused(f"{VERSION_TEXT} is not the description's Version {values['Version']}")
    return values


def check_url(url):
    if not accepted_address(url):
        raise Refused(f"--publish-url {url!r}: the packages' address must be https:// "
                      "(plain http:// on the loopback only), as the updater takes it")
    if urlsplit(url).query or urlsplit(url).fragment:
        raise Refused(f"--publish-url {url!r}: give the folder's address, without ? or #")
    return url if url.endswith("/") else url + "/"


def write_folder(folder, url, stamp, name):
    folder = Path(folder)
    base = check_url(url) + quote(name) + "/"
    packages = [("Exe", folder / LAUNCHER)] + [("Msi", p) for p in sorted(folder.glob("ToviraB2b-*.msi"))]
    lines = [f"# The update description of {name}: publish this folder whole under {url},",
             f"# serve this file at UpdateInfoUrl, and then, last, {VERSION_TEXT} at VersionUrl.",
             f"Version={stamp}"]
    for kind, path in packages:
        if not path.is_file():
            raise Refused(f"no {path.name} in {folder} to describe")
        lines += [f"{kind}Url={base}{quote(path.name)}", f"{kind}Size={path.stat().st_size}",
                  f"{kind}Sha256={sha256(path)}"]
    (folder / DESCRIPTION).write_text("\r\n".join(lines) + "\r\n", encoding="utf-8")
    (folder / VERSION_TEXT).write_text(stamp + "\r\n", encoding="utf-8")
    return check_folder(folder)


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    what = p.add_mutually_exclusive_group(required=True)
    what.add_argument("--check-url", metavar="URL")
    what.add_argument("--write", metavar="FOLDER")
    what.add_argument("--check", metavar="FOLDER")
    p.add_argument("--url")
    p.add_argument("--stamp")
    p.add_argument("--name")
    args = p.parse_args()
    try:
        if args.check_url is not None:
            print(check_url(args.check_url))
        elif args.write:
            if not (args.url and args.stamp and args.name):
                p.error("--write needs --url, --stamp and --name")
            values = write_folder(args.write, args.url, args.stamp, args.name)
            for kind in KINDS:
                if f"{kind}Url" in values:
                    print(values[f"{kind}Url"])
        else:
            check_folder(args.check)
            print(f"{args.check}: {DESCRIPTION} matches the packages beside it")
    except Refused as error:
        print(f"describe: {error}", file=sys.stderr)
        sys.exit(2)


if __name__ == "__main__":
    main()
