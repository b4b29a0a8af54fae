#include "multiplayer/mp_join.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "common/d_game.h"
#include "common/d_mode.h"
#include "common/m_misc.h"
#include "common/m_port.h"
#include "common/su_help.h"
#include "glyphdeck/glyphdeck.h"
#include "launch/launch.h"
#include "multiplayer/mp_options.h"
#include "net/net_io.h"
#include "net/net_query.h"

// The engine's wait objects go to the toolkit's wait as they are.
static_assert(std::is_same_v<P_WaitObject, GD_WaitObject>);

namespace {

// What a row keeps of its server: its own copy, since the engine's targets
// move as they grow and the texts die with the received packet.
struct ServerRow {
    ServerInfo info;
    std::string description;
    std::string address;      // as shown
    std::string full_address; // always with the port
};

// Column widths of the list: ping, address (up to "255.255.255.255:65535"
// and a blank) and the whole 46 characters of a description; the pane is as
// wide as the three, so that with its scroll bar and the window's frame it
// still fits the 80 columns of the screen.
constexpr int PING_COLUMN = 7;
constexpr int ADDRESS_COLUMN = 22;
constexpr int DESCRIPTION_COLUMN = MP_DESCRIPTION_CHARS;
constexpr int LIST_WIDTH = PING_COLUMN + ADDRESS_COLUMN + DESCRIPTION_COLUMN;
constexpr int LIST_HEIGHT = 10;
// The longest the list's callback sleeps while a search runs, should a
// wake-up ever be missed.
constexpr int LIST_SAFETY_PERIOD_MS = 1000;
// How long the socket rests after datagrams that showed nothing new.
constexpr int LIST_REST_MS = 1;

Window *server_list = nullptr;
int rows_shown = 0;
// The line under the list that counts the servers left out of a full
// list; made when the first is left out.
Label *not_listed = nullptr;
int not_listed_count = 0;
// Whether the engine's socket is left unwatched for a moment (see
// MP_PollServerList).
bool socket_resting = false;
// The rows of the latest list; freed when the next list opens (a row's
// button may be pressed until its window is gone).
std::vector<std::unique_ptr<ServerRow>> rows;

// The main loop sleeps until the engine's socket has a datagram or the
// engine's next deadline comes; the list's own callback is what reads it.
void StopPolling() {
    socket_resting = false;
    GD_SetTicker(nullptr, nullptr, 0);
    GD_UnwatchDescriptor(NET_QueryWaitObject());
    GD_UnwatchDescriptor(NET_QueryLookupWaitObject());
}

void ListClosed(Widget *, void *) {
    StopPolling();
    server_list = nullptr;
    not_listed = nullptr;
}

// Says under the list how many servers a full list left out.
void ShowNotListed() {
    const int count = NET_QueryNotListed();
    if (count == not_listed_count || server_list == nullptr) {
        return;
    }
    not_listed_count = count;
    char text[48];
    M_FormatBounded(text, sizeof(text), "%d servers were not listed.", count);
    if (not_listed == nullptr) {
        not_listed = GD_MakeLabel(text);
        GD_Append(server_list, not_listed);
    } else {
        GD_Relabel(not_listed, text);
    }
}

void FindInternetServer(Widget *, void *) {
    // When the master cannot be resolved the search simply finds nothing.
    NET_StartMasterSearch();
    MP_OpenServerList("Find internet server");
}

void FindLanServer(Widget *, void *) {
    NET_StartLanSearch();
    MP_OpenServerList("Find LAN server");
}

void AddWide(Window *window, Widget *widget) {
    GD_Append(window, widget);
    GD_Append(window, GD_SPAN_RIGHT);
}

// The connect address without surrounding blanks (empty when it has only
// blanks or is absent).
std::string ConnectAddress() {
    const char *text = mp_options.connect_address;
    if (text == nullptr) {
        return "";
    }
    std::string address = text;
    const size_t first = address.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return "";
    }
    const size_t last = address.find_last_not_of(" \t");
    return address.substr(first, last - first + 1);
}

// One UTF-8 sequence at `p`: its code point and length, or length 0 when the
// bytes are not UTF-8 (overlong forms, surrogates and values beyond U+10FFFF
// included).
uint32_t DecodeUtf8(const unsigned char *p, int *length) {
    *length = 0;
    const unsigned char c = p[0];
    int need = 0;
    uint32_t value = 0, minimum = 0;
    if (c < 0x80) {
        *length = 1;
        return c;
    } else if (c >= 0xc2 && c <= 0xdf) {
        need = 1, value = c & 0x1f, minimum = 0x80;
    } else if (c >= 0xe0 && c <= 0xef) {
        need = 2, value = c & 0x0f, minimum = 0x800;
    } else if (c >= 0xf0 && c <= 0xf4) {
        need = 3, value = c & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    for (int i = 1; i <= need; ++i) {
        if ((p[i] & 0xc0) != 0x80) {
            return 0;
        }
        value = (value << 6) | (p[i] & 0x3f);
    }
    if (value < minimum || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff)) {
        return 0;
    }
    *length = need + 1;
    return value;
}

} // namespace

void MP_SafeNetworkText(const char *text, int max_chars, char *out, size_t size) {
    if (size == 0) {
        return;
    }
    size_t used = 0;
    const auto *p = reinterpret_cast<const unsigned char *>(text);
    for (int chars = 0; *p != '\0' && chars < max_chars; ++chars) {
        int length = 0;
        const uint32_t code = DecodeUtf8(p, &length);
        const unsigned char *piece = p;
        int piece_length = length;
        if (length == 0) {
            piece = reinterpret_cast<const unsigned char *>("?");
            piece_length = 1;
            length = 1;
        } else if (code < 0x20 || code == 0x7f || (code >= 0x80 && code < 0xa0)) {
            piece = reinterpret_cast<const unsigned char *>(" ");
            piece_length = 1;
        }
        if (used + static_cast<size_t>(piece_length) >= size) {
            break;
        }
        std::memcpy(out + used, piece, static_cast<size_t>(piece_length));
        used += static_cast<size_t>(piece_length);
        p += length;
    }
    out[used] = '\0';
}

int MP_ServerRowCount() {
    return rows_shown;
}

void MP_OpenJoinWindow() {
    Window *window = GD_OpenWindow("Join multiplayer game");
    GD_ChangeColumnCount(window, 2);
    GD_FixColumnWidths(window, 12, 12);
    GD_SetHelpPage(window, SU_HelpAddress("setup-multi-join"));

    GD_Append(window, GD_MakeLabel("Game"));
    GD_Append(window, MP_NewGameSelector());
    if (current_family == tamsk) {
        GD_Append(window, GD_MakeLabel("Character class "));
        GD_Append(window, GD_MakeDropdown(&mp_options.player_class, player_class_names, 3));
    }
    GD_Append(window, GD_MakeSeparator("Server"));
    GD_Append(window, GD_MakeLabel("Connect to address: "));
    TextBox *address = GD_MakeTextBox(&mp_options.connect_address, 30);
    GD_Append(window, address);
    AddWide(window,
            GD_MakeCallbackButton("Find server on Internet...", FindInternetServer, nullptr));
    AddWide(window,
            GD_MakeCallbackButton("Find server on local network...", FindLanServer, nullptr));
    AddWide(window, GD_MakeStrut(0, 1));
    AddWide(window, GD_MakeCallbackButton("Add extra parameters...", MP_OpenExtraParams, nullptr));
    GD_FocusWidget(window, address);

    GD_PutAction(window, 1, MP_NewAddWadsAction());
    WindowAction *connect = GD_MakeAction(KEY_F10, "Connect");
    GD_Connect(connect, "pressed", MP_Connect, nullptr);
    GD_PutAction(window, 2, connect);
}

void MP_Connect(Widget *, void *) {
    const std::string address = ConnectAddress();
    if (address.empty()) {
        GD_ShowMessage(nullptr, "Please enter a server address\nto connect to.");
        return;
    }
    LaunchRequest *launch = EX_TryNewLaunch();
    if (launch == nullptr) {
        EX_ShowResponseFileRefused("Cannot connect");
        return;
    }
    EX_AddArg(launch, "-connect %s", address.c_str());
    if (current_family == tamsk) {
        EX_AddArg(launch, "-class %i", mp_options.player_class);
    }
    MP_AddExtraParams(launch);
    if (mp_options.data_file != nullptr) {
        EX_AddArg(launch, "-iwad %s", mp_options.data_file);
    }
    MP_AddWadFiles(launch);
    EX_AddOwnArgs(launch);
    // Checks the game and saves while the screen is still up, so that a
    // failure can be shown here; on success it does not return.
    EX_StartGame(launch, MP_Executable());
}

void MP_OpenServerList(const char *title) {
    rows_shown = 0;
    rows.clear();
    not_listed = nullptr;
    not_listed_count = 0;
    socket_resting = false;
    Window *window = GD_OpenWindow(title);
    server_list = window;
    Table *table = GD_MakeTable(3);
    GD_FixColumnWidths(table, PING_COLUMN, ADDRESS_COLUMN, DESCRIPTION_COLUMN);
    // Rows only ever come at the end and keep their sizes: a new row costs
    // its own layout only.
    GD_FixRowLayout(table);
    GD_Append(window, GD_MakeScrollPane(LIST_WIDTH, LIST_HEIGHT, table));
    // The callback runs when a datagram waits, when a name lookup has
    // finished or when the engine next has something to do, and first at
    // once. Its period of a second is only a safety net.
    GD_SetTicker(MP_PollServerList, table, LIST_SAFETY_PERIOD_MS);
    GD_TickerRunIn(0);
    GD_WatchDescriptor(NET_QueryWaitObject());
    GD_WatchDescriptor(NET_QueryLookupWaitObject());
    GD_Connect(window, "closed", ListClosed, nullptr);
}

void MP_PollServerList(void *data) {
    auto *table = static_cast<Table *>(data);
    const int rows_before = rows_shown;
    const int not_listed_before = not_listed_count;
    const int running = NET_PollQueries(MP_AddServerRow, table);
    ShowNotListed();
    if (running) {
        const bool unchanged = rows_shown == rows_before && not_listed_count == not_listed_before;
        if (unchanged) {
            GD_TickerUnchanged();
        }
        // Without a deadline the engine waits for its wait objects only.
        int due = NET_QueryNextDeadline();
        // Datagrams that showed nothing new are a flood of repeats or junk:
        // the socket rests for a millisecond, so that what comes meanwhile
        // is taken in one go instead of at a wake each. Answers of new
        // servers during a flood are read up to that much later.
        const bool rest = unchanged && NET_QueryDatagramsTaken() > 0;
        if (rest != socket_resting) {
            socket_resting = rest;
            if (rest) {
                GD_UnwatchDescriptor(NET_QueryWaitObject());
            } else {
                GD_WatchDescriptor(NET_QueryWaitObject());
            }
        }
        if (rest) {
            due = due >= 0 && due < LIST_REST_MS ? due : LIST_REST_MS;
        }
        if (due >= 0) {
            GD_TickerRunIn(due);
        }
        return;
    }
    StopPolling();
    if (rows_shown == 0) {
        GD_Append(table, GD_EMPTY_CELL);
        GD_Append(table, GD_MakeLabel("No servers found."));
    }
}

void MP_AddServerRow(NetAddress *address, ServerInfo *info, int ping_ms, void *data) {
    if (rows_shown >= QUERY_MAX_TARGETS) {
        return;
    }
    auto *table = static_cast<Table *>(data);
    auto row = std::make_unique<ServerRow>();
    row->info = *info;
    char description[4 * MP_DESCRIPTION_CHARS + 1];
    MP_SafeNetworkText(info->description_text != nullptr ? info->description_text : "",
                       MP_DESCRIPTION_CHARS, description, sizeof(description));
    row->description = description;
    row->info.description_text = row->description.c_str();
    row->info.version_text = nullptr; // not used here
    row->address = NET_AddressText(address);
    row->full_address = row->address;
    if (row->full_address.find(':') == std::string::npos) {
        row->full_address += ":" + std::to_string(MP_DEFAULT_PORT);
    }

    char ping[16];
    M_FormatBounded(ping, sizeof(ping), "%ims", ping_ms);
    GD_Append(table, GD_MakeLabel(ping));
    GD_Append(table, GD_MakeCallbackButton(row->address.c_str(), MP_SelectServer, row.get()));
    GD_Append(table, GD_MakeLabel(row->description.c_str()));
    rows.push_back(std::move(row));
    ++rows_shown;
}

void MP_SelectServer(Widget *, void *data) {
    const auto *row = static_cast<const ServerRow *>(data);
    const ServerInfo &info = row->info;
    if (info.game_running != 0) {
        GD_ShowMessage("Cannot connect to server", "Gameplay is already in progress\non this "
                                                   "server.");
        return;
    }
    // With "-port" the game would take a bare address for one on that port:
    // the port where the server answered is always written then.
    const std::string &taken = M_PortOption() != 0 ? row->full_address : row->address;
    std::free(mp_options.connect_address);
    mp_options.connect_address = M_DupString(taken.c_str());

    if (info.player_count > 0) {
        const DataFileInfo *const *list = MP_GameList();
        bool found = false;
        for (int i = 0; list[i] != nullptr; ++i) {
            if (list[i]->mode == info.mode && list[i]->variant == info.variant) {
                mp_options.data_file_index = i;
                mp_options.data_file = list[i]->name;
                found = true;
                break;
            }
        }
        if (!found) {
            const auto variant = static_cast<GameVariant>(info.variant);
            const auto mode = static_cast<GameMode>(info.mode);
            GD_ShowMessage(nullptr,
                           "The game on this server seems to be:\n\n   %s\n\nbut the IWAD file %s "
                           "is not found!\nWithout the required IWAD file, it may not be\npossible "
                           "to join this game.",
                           D_DescriptionFor(variant, mode), D_DataFileFor(variant, mode));
        }
    }
    if (server_list != nullptr) {
        GD_DismissWindow(server_list);
    }
}
