// The game's progress record: any text that parses decodes (or throws std::exception, which the
// services hub catches) and a decoded record serialises and decodes to the same record; the
// unlock operations keep their invariants on whatever was loaded.
#include "fuzz/FuzzSupport.h"
#include "game/flow/UserData.h"

#include <algorithm>
#include <exception>

using engine::JsonText;
using game::UserData;


extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 16384) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    JsonText::Json json;
    std::string error;
    if (!JsonText::Parse(text, json, error)) return 0;
    UserData record;
    try {
        record = json.get<UserData>();
    } catch (const std::exception&) {
        return 0;  // the hub's LoadUserData keeps the text aside and starts fresh
    }
    std::string dumped;
    fuzz::Require(JsonText::Dump(JsonText::OrderedJson(record), dumped, error), "a decoded record serialises");
    JsonText::Json reparsed;
    fuzz::Require(JsonText::Parse(dumped, reparsed, error), "a serialised record parses");
    std::string again;
    fuzz::Require(JsonText::Dump(JsonText::OrderedJson(reparsed.get<UserData>()), again, error) && again == dumped,
                  "a serialised record decodes to the same record");

    // Operations on what was loaded, with ids taken from the record itself.
    std::vector<std::int32_t> ids;
    for (const auto& p : record.AvatarUnlockProgress()) ids.push_back(p.Id());
    for (std::int32_t id : record.UnlockedSkinIds()) ids.push_back(id);
    ids.push_back(record.ApplyingAvatarId());
    for (std::int32_t id : ids) {
        const std::int32_t before = record.GetAvatarUnlockPoint(id);
        const std::int32_t after = record.AddAvatarUnlockPoint(id, 1000);
        fuzz::Require(after >= before, "adding points never lowers the total");
        record.UnlockSkin(id);
        record.UnlockAvatar(id);
        fuzz::Require(record.IsUnlockedAvatar(id), "an unlocked avatar is owned");
    }
    return 0;
}
