# What the release fills in in packaging/README.md, written @NAME@ there. Only these names are
# replaced, so other text between two @, such as the decorated export names, ships as written.
set(PLCHOOK_README_FIELDS VERSION)
