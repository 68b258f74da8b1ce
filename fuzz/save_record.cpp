// The framework's save record: any stored text decodes or is refused with an error; a decoded
// record writes a text that decodes again to the same text.
#include "fuzz/FuzzSupport.h"
#include "services/framework/SystemService.h"

using Quarn::Vimmo::SystemService;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 16384) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    SystemService::SaveData record;
    std::string error;
    if (!SystemService::SaveData::FromJson(text, record, error)) {
        fuzz::Require(!error.empty(), "a refused record names its error");
        return 0;
    }
    record.Verify(250);
    const std::string written = record.ToJson();
    SystemService::SaveData reread;
    fuzz::Require(SystemService::SaveData::FromJson(written, reread, error), "a written record decodes");
    fuzz::Require(reread.ToJson() == written, "a written record decodes to the same record");
    return 0;
}
