"""Prints a YAML file as JSON, for the CMake tests (CMake reads JSON). Fails on YAML that does not
parse. YAML 1.1 reads a bare `on` key as true; GitHub reads it as the name it is."""
import json
import sys

import yaml


def keys_as_written(node):
    if isinstance(node, dict):
        return {("on" if k is True else str(k)): keys_as_written(v) for k, v in node.items()}
    if isinstance(node, list):
        return [keys_as_written(v) for v in node]
    return node


with open(sys.argv[1], encoding="utf-8") as f:
    json.dump(keys_as_written(yaml.safe_load(f)), sys.stdout)
