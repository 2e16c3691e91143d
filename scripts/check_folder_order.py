#!/usr/bin/env python3
"""Fails when a file under src/ includes a folder that its own library is not declared to use."""
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent


def usable_folders():
    """For each ostrel_folder() of the build: itself and all that it reaches through USES."""
    usable = {}
    for name, rest in re.findall(r"ostrel_folder\((\w+)([^)]*)\)", (ROOT / "CMakeLists.txt").read_text()):
        usable[name] = {name}.union(*(usable[used] for used in re.findall(r"\bostrel_(\w+)", rest)))
    return usable


def faults():
    usable = usable_folders()
    for file in sorted((ROOT / "src").rglob("*")):
        if file.suffix in (".h", ".cpp"):
            name = file.relative_to(ROOT)
            for included in re.findall(r'^#include "([^"]+)"', file.read_text(), re.M):
                if included.split("/")[0] not in usable.get(name.parts[1], ()):
                    yield f"{name} may not include {included}"


sys.exit("\n".join(faults()) or 0)
