// libFuzzer target: the settings file, read through the tokenizer as the demo reads demo.ini,
// then described as `ppltool settings` shows it.

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/settings.h"
#include "base/text_tokenizer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TextTokenizer tokenizer;
    tokenizer.loadText(std::string(reinterpret_cast<const char*>(data), size));
    const Settings settings = readSettings(tokenizer);
    describeSettings(settings);
    return 0;
}
