// Feeds arbitrary bytes to the response-file tokeniser and checks that
// every argument lies inside the buffer and is terminated there.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/m_response.h"
#include "common/m_argv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::vector<char> text(data, data + size);
    text.push_back('\0'); // the spare byte behind the contents
    std::vector<char *> args;
    if (!M_TokeniseResponseText(text.data(), size, args))
        return 0;
    const char *begin = text.data(), *end = text.data() + text.size();
    for (const char *arg : args) {
        if (arg < begin || arg >= end)
            abort();
        if (memchr(arg, '\0', static_cast<size_t>(end - arg)) == nullptr)
            abort();
    }
    return 0;
}
