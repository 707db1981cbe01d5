// The keys of a pragma that the check reads, in one table: the checker finds them, the lint's
// editor server explains them. Portable; the DLL keeps only the keys' texts.
#ifndef PLCHOOK_PRAGMA_KEYS_H
#define PLCHOOK_PRAGMA_KEYS_H

// KEY(name, text, meaning, asks): the key's name in the checker, the text it is found by (any
// letter case, anywhere in the pragma), what it means and what the check asks of it.
#define PLCHOOK_PRAGMA_KEYS(KEY)                                                                \
  KEY(kParameterList, "parameter list", "The declaration is a parameter list.",                 \
      "Its subindex= must be 0 (subindex-not-zero).")                                           \
  KEY(kSubindex, "subindex=", "The subindex of the parameter's entry.",                         \
      "0 in a parameter list (subindex-not-zero). It is also found inside basesubindex=.")      \
  KEY(kInstanceList, "instance list", "The declaration is an instance list.",                   \
      "With template=ARRAY its basesubindex= must be 1 (basesubindex-not-one).")                \
  KEY(kTemplateArray, "template=ARRAY", "The instances are made from an array template.",       \
      "In an instance list, basesubindex= must then be 1 (basesubindex-not-one).")              \
  KEY(kBaseSubindex, "basesubindex=", "The subindex the instances' entries begin at.",          \
      "1 in an instance list of template=ARRAY (basesubindex-not-one).")                        \
  KEY(kSelectText, kSelectTextKey,                                                              \
      "The values the parameter may take, each shown as a text: SelectText=\"1:On;2:Off\".",    \
      "Each entry a number, a colon and a text, entries separated by semicolons, the list "     \
      "closed by a double quote (selecttext-syntax, selecttext-semicolon).")                    \
  KEY(kStringValue, "value='", "A text as the initial value.",                                  \
      "A quoted initial value is not compared with the ranges.")                                \
  KEY(kMinIntern, "MinIntern=", "The lower bound of the internal range.",                       \
      "A number or boolean (minintern-syntax), smaller than MaxIntern (internal-range-empty).") \
  KEY(kMaxIntern, "MaxIntern=", "The upper bound of the internal range.",                       \
      "A number or boolean (maxintern-syntax), greater than MinIntern (internal-range-empty).") \
  KEY(kMinExtern, "MIN=", "The lower bound of the external range (MinExtern).",                 \
      "A number or boolean (minextern-syntax), smaller than MAX (external-range-empty), and "   \
      "not above the initial value (init-value-outside-range).")                                \
  KEY(kMaxExtern, "MAX=", "The upper bound of the external range (MaxExtern).",                 \
      "A number or boolean (maxextern-syntax), greater than MIN (external-range-empty), and "   \
      "not below the initial value (init-value-outside-range).")                                \
  KEY(kInitValue, "value=", "The initial value.",                                               \
      "A number, a boolean or a quoted text (value-syntax); a number lies between MIN and MAX " \
      "(init-value-outside-range). It is also found inside any key ending in value=.")

#endif
