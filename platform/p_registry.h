// Reading install records of the system's registry of settings.
#pragma once

// The part of the registry a key path starts from.
enum class RegistryRoot { local_machine };

// Newly allocated text of the text value `value_name` of the key `key_path`
// (freed by the caller with free()), as UTF-8, or null if the key or value
// is missing or the value holds no text (REG_SZ). On Windows the key is read
// in the registry's 32-bit view, where the games' installers wrote; Linux
// keeps no such registry, so there is never a value to read.
char *P_ReadRegistryText(RegistryRoot root, const char *key_path, const char *value_name);
