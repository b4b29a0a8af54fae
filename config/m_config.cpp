// The configuration store.
#include "config/m_config.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/i_system.h"
#include "common/m_argv.h"
#include "common/m_misc.h"
#include "platform/p_file.h"
#include "platform/p_journal.h"

namespace {

constexpr ConfigVariable Int(const char *name) {
    return {name, nullptr, DEFAULT_INT, 0, 0, 0};
}
constexpr ConfigVariable Hex(const char *name) {
    return {name, nullptr, DEFAULT_INT_HEX, 0, 0, 0};
}
constexpr ConfigVariable Str(const char *name) {
    return {name, nullptr, DEFAULT_STRING, 0, 0, 0};
}
constexpr ConfigVariable Flt(const char *name) {
    return {name, nullptr, DEFAULT_FLOAT, 0, 0, 0};
}
constexpr ConfigVariable Key(const char *name) {
    return {name, nullptr, DEFAULT_KEY, 0, 0, 0};
}

// The main file's variables, in the order they are written.
ConfigVariable main_variables[] = {
    Int("mouse_sensitivity"), Int("sfx_volume"),     Int("music_volume"),
    Int("show_talk"),         Int("voice_volume"),   Int("show_messages"),
    Key("key_right"),         Key("key_left"),       Key("key_up"),
    Key("key_down"),          Key("key_strafeleft"), Key("key_straferight"),
    Key("key_useHealth"),     Key("key_jump"),       Key("key_flyup"),
    Key("key_flydown"),       Key("key_flycenter"),  Key("key_lookup"),
    Key("key_lookdown"),      Key("key_lookcenter"), Key("key_invquery"),
    Key("key_mission"),       Key("key_invPop"),     Key("key_invKey"),
    Key("key_invHome"),       Key("key_invEnd"),     Key("key_invleft"),
    Key("key_invright"),      Key("key_invLeft"),    Key("key_invRight"),
    Key("key_useartifact"),   Key("key_invUse"),     Key("key_invDrop"),
    Key("key_lookUp"),        Key("key_lookDown"),   Key("key_fire"),
    Key("key_use"),           Key("key_strafe"),     Key("key_speed"),
    Int("use_mouse"),         Int("mouseb_fire"),    Int("mouseb_strafe"),
    Int("mouseb_forward"),    Int("mouseb_jump"),    Int("use_joystick"),
    Int("joyb_fire"),         Int("joyb_strafe"),    Int("joyb_use"),
    Int("joyb_speed"),        Int("joyb_jump"),      Int("screenblocks"),
    Int("screensize"),        Int("detaillevel"),    Int("snd_channels"),
    Int("snd_musicdevice"),   Int("snd_sfxdevice"),  Int("snd_sbport"),
    Int("snd_sbirq"),         Int("snd_sbdma"),      Int("snd_mport"),
    Int("usegamma"),          Str("savedir"),        Int("messageson"),
    Str("back_flat"),         Str("nickname"),       Str("chatmacro0"),
    Str("chatmacro1"),        Str("chatmacro2"),     Str("chatmacro3"),
    Str("chatmacro4"),        Str("chatmacro5"),     Str("chatmacro6"),
    Str("chatmacro7"),        Str("chatmacro8"),     Str("chatmacro9"),
    Int("comport"),
};

// The extra file's variables, in the order they are written.
ConfigVariable extra_variables[] = {
    Int("graphical_startup"),
    Int("autoadjust_video_settings"),
    Int("fullscreen"),
    Int("aspect_ratio_correct"),
    Int("startup_delay"),
    Int("screen_width"),
    Int("screen_height"),
    Int("screen_bpp"),
    Int("grabmouse"),
    Int("novert"),
    Flt("mouse_acceleration"),
    Int("mouse_threshold"),
    Int("snd_samplerate"),
    Int("snd_cachesize"),
    Int("snd_maxslicetime_ms"),
    Int("snd_pitchshift"),
    Str("snd_musiccmd"),
    Str("snd_dmxoption"),
    Hex("opl_io_port"),
    Int("show_envorl"),
    Int("show_diskicon"),
    Int("png_screenshots"),
    Int("vanilla_savegame_limit"),
    Int("vanilla_demo_limit"),
    Int("vanilla_keyboard_mapping"),
    Str("video_driver"),
    Str("window_position"),
    Str("player_name"),
    Int("joystick_index"),
    Int("joystick_x_axis"),
    Int("joystick_x_invert"),
    Int("joystick_y_axis"),
    Int("joystick_y_invert"),
    Int("joystick_strafe_axis"),
    Int("joystick_strafe_invert"),
    Int("joystick_physical_button0"),
    Int("joystick_physical_button1"),
    Int("joystick_physical_button2"),
    Int("joystick_physical_button3"),
    Int("joystick_physical_button4"),
    Int("joystick_physical_button5"),
    Int("joystick_physical_button6"),
    Int("joystick_physical_button7"),
    Int("joystick_physical_button8"),
    Int("joystick_physical_button9"),
    Int("joystick_physical_button10"),
    Int("joyb_strafeleft"),
    Int("joyb_straferight"),
    Int("joyb_menu_activate"),
    Int("joyb_toggle_automap"),
    Int("joyb_prevweapon"),
    Int("joyb_nextweapon"),
    Int("mouseb_strafeleft"),
    Int("mouseb_straferight"),
    Int("mouseb_use"),
    Int("mouseb_backward"),
    Int("mouseb_prevweapon"),
    Int("mouseb_nextweapon"),
    Int("dclick_use"),
    Int("use_libsamplerate"),
    Flt("libsamplerate_scale"),
    Str("timidity_cfg_path"),
    Str("gus_patch_path"),
    Int("gus_ram_kb"),
    Key("key_pause"),
    Key("key_menu_activate"),
    Key("key_menu_up"),
    Key("key_menu_down"),
    Key("key_menu_left"),
    Key("key_menu_right"),
    Key("key_menu_back"),
    Key("key_menu_forward"),
    Key("key_menu_confirm"),
    Key("key_menu_abort"),
    Key("key_menu_help"),
    Key("key_menu_save"),
    Key("key_menu_load"),
    Key("key_menu_volume"),
    Key("key_menu_detail"),
    Key("key_menu_qsave"),
    Key("key_menu_endgame"),
    Key("key_menu_messages"),
    Key("key_menu_qload"),
    Key("key_menu_quit"),
    Key("key_menu_gamma"),
    Key("key_spy"),
    Key("key_menu_incscreen"),
    Key("key_menu_decscreen"),
    Key("key_menu_screenshot"),
    Key("key_map_toggle"),
    Key("key_map_north"),
    Key("key_map_south"),
    Key("key_map_east"),
    Key("key_map_west"),
    Key("key_map_zoomin"),
    Key("key_map_zoomout"),
    Key("key_map_maxzoom"),
    Key("key_map_follow"),
    Key("key_map_grid"),
    Key("key_map_mark"),
    Key("key_map_clearmark"),
    Key("key_weapon1"),
    Key("key_weapon2"),
    Key("key_weapon3"),
    Key("key_weapon4"),
    Key("key_weapon5"),
    Key("key_weapon6"),
    Key("key_weapon7"),
    Key("key_weapon8"),
    Key("key_prevweapon"),
    Key("key_nextweapon"),
    Key("key_arti_all"),
    Key("key_arti_health"),
    Key("key_arti_poisonbag"),
    Key("key_arti_blastradius"),
    Key("key_arti_teleport"),
    Key("key_arti_teleportother"),
    Key("key_arti_egg"),
    Key("key_arti_invulnerability"),
    Key("key_message_refresh"),
    Key("key_demo_quit"),
    Key("key_multi_msg"),
    Key("key_multi_msgplayer1"),
    Key("key_multi_msgplayer2"),
    Key("key_multi_msgplayer3"),
    Key("key_multi_msgplayer4"),
    Key("key_multi_msgplayer5"),
    Key("key_multi_msgplayer6"),
    Key("key_multi_msgplayer7"),
    Key("key_multi_msgplayer8"),
};

static_assert(sizeof(main_variables) / sizeof(main_variables[0]) == 76);
static_assert(sizeof(extra_variables) / sizeof(extra_variables[0]) == 130);

const char *default_main_name = "default.cfg";
const char *default_extra_name = "extra.cfg";
std::string config_dir;

// Each collection's names, looked up through a table built on first use:
// a file of many lines would otherwise compare every name with every entry.
using NameTable = std::unordered_map<std::string_view, ConfigVariable *>;

ConfigVariable *FindIn(ConfigCollection &collection, const char *name) {
    static std::unordered_map<const ConfigCollection *, NameTable> tables;
    NameTable &table = tables[&collection];
    if (table.empty()) {
        for (int i = 0; i < collection.count; ++i) {
            table.emplace(collection.variables[i].name, &collection.variables[i]);
        }
    }
    auto found = table.find(name);
    return found != table.end() ? found->second : nullptr;
}

bool IsHexDigit(char c) {
    return isxdigit(static_cast<unsigned char>(c)) != 0;
}

// Whether the rest of a value, from `c`, is blanks (spaces, tabs) or nothing.
bool OnlyBlanksLeft(const char *c) {
    while (*c == ' ' || *c == '\t') {
        ++c;
    }
    return *c == '\0';
}

// Parses the integer forms a file may hold: "0x" and hexadecimal digits,
// else decimal, octal with a leading 0 or hexadecimal with a leading "0X".
// Values beyond 32 bits keep their low 32 bits for the hexadecimal form
// (0xffffffff is -1, as it was written) and are clamped otherwise.
bool ParseInt(const char *text, int *result) {
    char *end = nullptr;
    errno = 0;
    if (text[0] == '0' && text[1] == 'x') {
        // Only digits may follow the prefix, up to the end (or blanks): no
        // second prefix, sign or blank first. The low 32 bits are kept.
        const char *c = text + 2;
        if (!IsHexDigit(*c)) {
            return false;
        }
        unsigned int value = 0;
        for (; IsHexDigit(*c); ++c) {
            const unsigned int digit =
                isdigit(static_cast<unsigned char>(*c))
                    ? static_cast<unsigned int>(*c - '0')
                    : static_cast<unsigned int>(tolower(static_cast<unsigned char>(*c)) - 'a' + 10);
            value = value * 16 + digit;
        }
        if (!OnlyBlanksLeft(c)) {
            return false;
        }
        *result = static_cast<int>(value);
        return true;
    }
    // The prefix in capitals or behind a sign is held to the same rule:
    // digits only, then nothing but blanks.
    const char *unsigned_text = text + (text[0] == '-' || text[0] == '+' ? 1 : 0);
    if (unsigned_text[0] == '0' && (unsigned_text[1] == 'x' || unsigned_text[1] == 'X')) {
        const char *c = unsigned_text + 2;
        if (!IsHexDigit(*c)) {
            return false;
        }
        while (IsHexDigit(*c)) {
            ++c;
        }
        if (!OnlyBlanksLeft(c)) {
            return false;
        }
    }
    long long value = strtoll(text, &end, 0);
    if (end == text) {
        return false;
    }
    if (value > INT_MAX) {
        value = INT_MAX;
    }
    if (value < INT_MIN) {
        value = INT_MIN;
    }
    *result = static_cast<int>(value);
    return true;
}

// A decimal floating-point number: a sign, digits with at most one point
// (at least one digit), an exponent, and nothing but blanks after it. Not
// hexadecimal floats, "nan" or "inf", nor values too large for a float.
bool ParseFloat(const char *text, float *result) {
    const char *c = text;
    if (*c == '+' || *c == '-') {
        ++c;
    }
    int digits = 0;
    while (isdigit(static_cast<unsigned char>(*c))) {
        ++c;
        ++digits;
    }
    if (*c == '.') {
        ++c;
        while (isdigit(static_cast<unsigned char>(*c))) {
            ++c;
            ++digits;
        }
    }
    if (digits == 0) {
        return false;
    }
    if (*c == 'e' || *c == 'E') {
        const char *exponent = c + 1;
        if (*exponent == '+' || *exponent == '-') {
            ++exponent;
        }
        if (!isdigit(static_cast<unsigned char>(*exponent))) {
            return false;
        }
        c = exponent;
        while (isdigit(static_cast<unsigned char>(*c))) {
            ++c;
        }
    }
    if (!OnlyBlanksLeft(c)) {
        return false;
    }
    const float value = strtof(text, nullptr);
    if (std::isinf(value) || std::isnan(value)) {
        return false;
    }
    *result = value;
    return true;
}

int KeyForScancode(int scancode) {
    return scancode >= 0 && scancode < 128 ? scancode_key_table[scancode] : 0;
}

// Stores a value text into a bound variable, converted for its type.
void StoreValue(ConfigVariable *variable, const char *value) {
    switch (variable->type) {
    case DEFAULT_INT:
    case DEFAULT_INT_HEX: {
        int number;
        if (ParseInt(value, &number)) {
            *static_cast<int *>(variable->location) = number;
        }
        break;
    }
    case DEFAULT_STRING:
        M_ReplaceString(static_cast<char **>(variable->location), value);
        break;
    case DEFAULT_FLOAT: {
        float number;
        if (ParseFloat(value, &number)) {
            *static_cast<float *>(variable->location) = number;
        }
        break;
    }
    case DEFAULT_KEY: {
        int scancode;
        if (ParseInt(value, &scancode)) {
            variable->read_scancode = scancode;
            variable->read_key = KeyForScancode(scancode);
            *static_cast<int *>(variable->location) = variable->read_key;
        }
        break;
    }
    }
}

// Opens a configuration file for reading, or null. Only a regular file is
// read: a pipe or a device could block the start-up or never end; such a
// path is taken for a missing file, with a line that says so.
FILE *OpenForReading(const std::string &path) {
    bool not_regular = false;
    FILE *file = P_OpenRegularFile(path.c_str(), &not_regular);
    if (not_regular) {
        fprintf(stderr, "Not reading %s: not a regular file\n", path.c_str());
    }
    return file;
}

void LoadCollection(ConfigCollection &collection) {
    FILE *file = OpenForReading(collection.path);
    if (file == nullptr) {
        return;
    }
    char name[80];
    char value[100];
    // A read error (a directory, say) ends the loop as the end of the file does.
    while (!feof(file) && !ferror(file)) {
        name[0] = value[0] = '\0';
        if (fscanf(file, "%79s %99[^\n]\n", name, value) != 2) {
            continue;
        }
        ConfigVariable *variable = FindIn(collection, name);
        if (variable == nullptr || !variable->bound) {
            continue;
        }
        size_t length = strlen(value);
        while (length > 0 && !isprint(static_cast<unsigned char>(value[length - 1]))) {
            value[--length] = '\0';
        }
        if (length >= 2 && value[0] == '"' && value[length - 1] == '"') {
            value[length - 1] = '\0';
            memmove(value, value + 1, length - 1);
        }
        StoreValue(variable, value);
    }
    fclose(file);
}

int ScancodeToWrite(const ConfigVariable &variable) {
    int key = *static_cast<const int *>(variable.location);
    if (key == 182) { // SHIFT, which two scan codes give
        return 54;
    }
    if (variable.read_scancode != 0 && key == variable.read_key) {
        return variable.read_scancode;
    }
    for (int scancode = 0; scancode < 128; ++scancode) {
        if (scancode_key_table[scancode] == key) {
            return scancode;
        }
    }
    return key;
}

// Numbers only: the widest, a float's "%f", takes under 50 characters.
void AppendFormat(std::string &out, const char *format, ...) __attribute__((format(printf, 2, 3)));
void AppendFormat(std::string &out, const char *format, ...) {
    char buffer[64];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (n > 0) {
        out.append(buffer, std::min(static_cast<size_t>(n), sizeof(buffer) - 1));
    }
}

// A string value as it may be written: control characters (a line feed
// among them) become blanks, and a text longer than M_CONFIG_STRING_MAX
// bytes is cut at the last UTF-8 character boundary within that length.
std::string WritableString(const char *text) {
    std::string value = text != nullptr ? text : "";
    if (value.size() > static_cast<size_t>(M_CONFIG_STRING_MAX)) {
        size_t cut = static_cast<size_t>(M_CONFIG_STRING_MAX);
        // Back up over continuation bytes to the start of the character
        // that does not fit whole.
        for (int back = 0; back < 3 && (static_cast<unsigned char>(value[cut]) & 0xc0) == 0x80;
             ++back) {
            --cut;
        }
        if ((static_cast<unsigned char>(value[cut]) & 0xc0) == 0x80) {
            cut = static_cast<size_t>(M_CONFIG_STRING_MAX); // not UTF-8: cut by bytes
        }
        value.resize(cut);
    }
    for (char &c : value) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            c = ' ';
        }
    }
    return value;
}

std::string FormatCollection(const ConfigCollection &collection) {
    std::string out;
    out.reserve(static_cast<size_t>(collection.count) * 48);
    for (int i = 0; i < collection.count; ++i) {
        const ConfigVariable &variable = collection.variables[i];
        if (!variable.bound) {
            continue;
        }
        const size_t name_length = strlen(variable.name);
        out.append(variable.name, name_length);
        out.append(name_length < 29 ? 30 - name_length : 1, ' ');
        switch (variable.type) {
        case DEFAULT_INT:
            AppendFormat(out, "%i", *static_cast<const int *>(variable.location));
            break;
        case DEFAULT_INT_HEX:
            AppendFormat(out, "0x%x", *static_cast<const unsigned int *>(variable.location));
            break;
        case DEFAULT_STRING: {
            // A string that was never given a value is written empty.
            out += '"';
            out += WritableString(*static_cast<char *const *>(variable.location));
            out += '"';
            break;
        }
        case DEFAULT_FLOAT:
            AppendFormat(out, "%f",
                         static_cast<double>(*static_cast<const float *>(variable.location)));
            break;
        case DEFAULT_KEY:
            AppendFormat(out, "%i", ScancodeToWrite(variable));
            break;
        }
        out += '\n';
    }
    return out;
}

// Why a file was not saved, as the user is told it.
std::string ReasonText(const ReplaceResult &result) {
    if (result.why != nullptr) {
        return result.why;
    }
    // Devices and pipes are refused with EINVAL, whose own text says little.
    return result.error == EINVAL ? "not a regular file" : strerror(result.error);
}

void Attach(ConfigVariable *variable, void *location) {
    variable->bound = 1;
    variable->location = location;
}

} // namespace

ConfigCollection main_config = {main_variables, 76, {}};
ConfigCollection extra_config = {extra_variables, 130, {}};

const int scancode_key_table[128] = {
    0,   27,  49,  50,  51,  52,  53,  54,  55,  56,  57,  48,  45,  61,  127, 9,   // 0-15
    113, 119, 101, 114, 116, 121, 117, 105, 111, 112, 91,  93,  13,  157, 97,  115, // 16-31
    100, 102, 103, 104, 106, 107, 108, 59,  39,  96,  182, 92,  122, 120, 99,  118, // 32-47
    98,  110, 109, 44,  46,  47,  182, 42,  184, 32,  186, 187, 188, 189, 190, 191, // 48-63
    192, 193, 194, 195, 196, 255, 198, 199, 173, 201, 45,  172, 53,  174, 43,  207, // 64-79
    175, 209, 210, 211, 0,   0,   0,   215, 216, 0,   0,   0,   0,   0,   0,   0,   // 80-95
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   // 96-111
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   217, 0,   // 112-127
};

ConfigVariable *M_LookupVariable(const char *name) {
    ConfigVariable *variable = FindIn(main_config, name);
    if (variable == nullptr) {
        variable = FindIn(extra_config, name);
    }
    if (variable == nullptr) {
        I_Error("Unknown configuration variable: '%s'", name);
    }
    return variable;
}

// The type check of attaching, kept in every build: a location of the wrong
// type would be written with a value of another size.
#define M_CHECK_TYPE(name, condition)                                                              \
    do {                                                                                           \
        if (!(condition))                                                                          \
            I_Error("Assertion failed: %s (attaching '%s')", #condition, name);                    \
    } while (0)

void M_AttachIntVariable(const char *name, int *location) {
    ConfigVariable *variable = M_LookupVariable(name);
    M_CHECK_TYPE(name, variable->type == DEFAULT_INT || variable->type == DEFAULT_INT_HEX ||
                           variable->type == DEFAULT_KEY);
    Attach(variable, location);
}

void M_AttachFloatVariable(const char *name, float *location) {
    ConfigVariable *variable = M_LookupVariable(name);
    M_CHECK_TYPE(name, variable->type == DEFAULT_FLOAT);
    Attach(variable, location);
}

void M_AttachStringVariable(const char *name, char **location) {
    ConfigVariable *variable = M_LookupVariable(name);
    M_CHECK_TYPE(name, variable->type == DEFAULT_STRING);
    Attach(variable, location);
}

int M_SetVariableText(const char *name, const char *text) {
    ConfigVariable *variable = M_LookupVariable(name);
    if (!variable->bound) {
        return 0;
    }
    StoreValue(variable, text);
    return 1;
}

void M_ReplaceString(char **location, const char *text) {
    char *copy = M_DupString(text);
    free(*location);
    *location = copy;
}

void M_SetDefaultFileNames(const char *main_name, const char *extra_name) {
    default_main_name = main_name;
    default_extra_name = extra_name;
}

void M_SetConfigDir(const char *dir) {
    config_dir = dir;
}

void M_LoadConfiguration() {
    int i = M_FindArg("-config", 1);
    if (i > 0) {
        main_config.path = arg_list[i + 1];
        printf("\tdefault file: %s\n", main_config.path.c_str());
    } else {
        main_config.path = config_dir + default_main_name;
    }
    printf("saving config in %s\n", main_config.path.c_str());

    i = M_FindArg("-extraconfig", 1);
    if (i > 0) {
        extra_config.path = arg_list[i + 1];
        printf("        extra configuration file: %s\n", extra_config.path.c_str());
    } else {
        extra_config.path = config_dir + default_extra_name;
    }

    // A save cut short by a crash is undone before anything is read.
    P_RestoreInterruptedSaves({main_config.path, extra_config.path}, stderr);
    LoadCollection(main_config);
    LoadCollection(extra_config);
}

bool M_SaveConfiguration(std::string *failure, P_SaveWaitCallback wait, void *wait_data) {
    // Both files are saved as a pair; the extra file is saved even when the
    // main one could not be. A file that may not be written (read-only, or
    // another program saving it) is not saved either, and the user must
    // know: it is a failure like any other.
    std::vector<FileReplacement> files = {{main_config.path, FormatCollection(main_config)},
                                          {extra_config.path, FormatCollection(extra_config)}};
    P_ReplaceFiles(files, wait, wait_data);
    std::string lines;
    for (const FileReplacement &file : files) {
        if (file.result.outcome == ReplaceOutcome::written) {
            continue;
        }
        if (file.result.outcome == ReplaceOutcome::refused) {
            fprintf(stderr, "Not saving %s: %s\n", file.path.c_str(),
                    ReasonText(file.result).c_str());
        }
        if (!lines.empty()) {
            lines += '\n';
        }
        lines += file.path + ": " + ReasonText(file.result);
    }
    if (failure != nullptr) {
        *failure = lines;
    }
    return lines.empty();
}

bool M_SaveConfigurationTo(const char *main_path, const char *extra_path) {
    // The copies go to a directory others may write to: each is a new file
    // of this user's alone, never one planted there. On failure the copies
    // made are removed again. The collections keep their own paths.
    const char *paths[2] = {main_path, extra_path};
    const ConfigCollection *collections[2] = {&main_config, &extra_config};
    for (int i = 0; i < 2; ++i) {
        FILE *file = P_CreatePrivateFile(paths[i]);
        bool written = false;
        if (file != nullptr) {
            const std::string contents = FormatCollection(*collections[i]);
            written = fwrite(contents.data(), 1, contents.size(), file) == contents.size();
            written = fclose(file) == 0 && written;
        }
        if (!written) {
            for (int made = 0; made < i + (file != nullptr ? 1 : 0); ++made) {
                P_RemoveFile(paths[made]);
            }
            return false;
        }
    }
    return true;
}
