#!/usr/bin/env python3
"""Validates manifests against JSON schemas: validate_manifest.py SCHEMA FILE...

Takes pairs of a schema and a manifest. A manifest is read as YAML (a winget
manifest) or, ending in .json, as JSON (a Scoop manifest). Prints every schema
error and exits 1 when there is one, 2 when a file cannot be read.
"""
import json
import sys

import jsonschema
import yaml


def validate(schema_path, manifest_path):
    """The number of schema errors, printed; None when a file cannot be read."""
    try:
        with open(schema_path, encoding="utf-8-sig") as f:
            schema = json.load(f)
        with open(manifest_path, encoding="utf-8") as f:
            if manifest_path.endswith(".json"):
                manifest = json.load(f)
            else:
                # The safe loader types plain scalars (3.49 is a number): a
                # value the schema wants as text must be written as text.
                manifest = yaml.safe_load(f)
    except (OSError, ValueError, yaml.YAMLError) as error:
        print(f"{manifest_path}: cannot be read: {error}")
        return None
    validator_class = jsonschema.validators.validator_for(schema)
    validator = validator_class(schema, format_checker=validator_class.FORMAT_CHECKER)
    errors = sorted(validator.iter_errors(manifest), key=lambda e: list(e.absolute_path))
    for error in errors:
        where = "/".join(str(p) for p in error.absolute_path) or "(top)"
        print(f"{manifest_path}: {where}: {error.message}")
    return len(errors)


def main():
    args = sys.argv[1:]
    if not args or len(args) % 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    result = 0
    for schema_path, manifest_path in zip(args[0::2], args[1::2]):
        errors = validate(schema_path, manifest_path)
        if errors is None:
            return 2
        if errors:
            result = 1
    return result


if __name__ == "__main__":
    sys.exit(main())
