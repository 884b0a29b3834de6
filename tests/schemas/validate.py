#!/usr/bin/env python3
"""Validates ipgen's JSON documents against the JSON Schemas they name.

    validate.py SCHEMA_DIR DOCUMENT.json...

Each document names its schema in "schema" ("rsdp.list"), which is the file
SCHEMA_DIR/rsdp.list.json, and its "schema_version", which must be the one
that schema fixes. Every schema is checked as a draft 2020-12 schema first.
Prints one line per fault, naming the document and the member; exit 0 only
when every document is valid, 1 when one is not, 2 when the validator
(python3-jsonschema) is missing or a file cannot be read.
"""
import glob
import json
import os
import sys
import warnings

try:
    import jsonschema
    from jsonschema import Draft202012Validator
except ImportError as e:  # the suite needs the validator; never pass without it
    print(f"validate.py: python3-jsonschema is missing: {e}", file=sys.stderr)
    sys.exit(2)
try:  # jsonschema 4.18 and later resolve references through a registry
    from referencing import Registry, Resource
except ImportError:
    Registry = None


def load(path):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError) as e:
        print(f"{path}: cannot read it as JSON: {e}", file=sys.stderr)
        sys.exit(2)


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    schema_dir, documents = argv[1], argv[2:]
    store = {}
    for path in sorted(glob.glob(os.path.join(schema_dir, "*.json"))):
        schema = load(path)
        Draft202012Validator.check_schema(schema)
        store[schema["$id"]] = schema
    faults = 0
    for path in documents:
        document = load(path)
        name = document.get("schema") if isinstance(document, dict) else None
        schema = store.get(f"urn:rsdp:schema:{name}") if isinstance(name, str) else None
        if schema is None:
            print(f"{path}: names no known schema (\"schema\": {name!r})")
            faults += 1
            continue
        if Registry is not None:
            registry = Registry().with_resources(
                (uri, Resource.from_contents(s)) for uri, s in store.items())
            validator = Draft202012Validator(schema, registry=registry)
        else:  # Debian 12's 4.10
            resolver = jsonschema.RefResolver(schema["$id"], schema, store=store)
            validator = Draft202012Validator(schema, resolver=resolver)
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", DeprecationWarning)
            errors = sorted(validator.iter_errors(document), key=lambda e: list(e.path))
        for error in errors:
            where = "/".join(str(p) for p in error.absolute_path) or "(document)"
            message = error.message
            if error.context:  # oneOf, anyOf: what the closest branch lacks
                message += f" ({jsonschema.exceptions.best_match(error.context).message})"
            print(f"{path}: {where}: {message}")
            faults += 1
    print(f"validated {len(documents)} documents against {len(store)} schemas: "
          f"{faults} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
