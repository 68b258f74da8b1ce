#pragma once
// The analytics back-end. The desktop's is local: each event and user property becomes one JSON
// line appended to a file of the data folder, so a run's analytics can be read and checked.
#include "services/framework/Analytics.h"

#include <cstdio>
#include <memory>
#include <string>

namespace Quarn::Vimmo {

/// The back-end wrapper; main thread only.
class FirebaseWrapper : public IFirebaseWrapper {
public:
    /// Default file name in the data folder.
    static constexpr const char* DefaultFileName = "analytics.jsonl";

    /// A dummy wrapper (never ready) or one writing to path (empty: the data folder's default
    /// file). The dependency check finishes on the main thread at the next drain of its queue.
    FirebaseWrapper(bool isDummy, std::string path = {});
    ~FirebaseWrapper() override;
    FirebaseWrapper(const FirebaseWrapper&) = delete;
    FirebaseWrapper& operator=(const FirebaseWrapper&) = delete;

    bool Initializing() const override { return initializing_; }
    bool Ready() const override { return ready_; }
    /// Append the event as {"t":..., "event": name, "params": {name: value, ...}}; throws when the
    /// file cannot be written.
    void SendEvent(const Analytics::Event& event) override;
    /// Append {"t":..., "user_property": {key: value}}; throws when the file cannot be written.
    void SendUserProperty(const Analytics::UserProperty& property) override;
    /// The parameter as a JSON value of its type.
    static std::string CreateFirebaseParameter(const Analytics::Param& param);
    /// The file written.
    const std::string& Path() const { return path_; }
    /// Lines written.
    long LinesWritten() const { return lines_; }

private:
    void CheckDependencies();
    void Append(const std::string& line);

    std::string path_;
    std::FILE* file_ = nullptr;
    bool initializing_ = false;
    bool ready_ = false;
    long lines_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Quarn::Vimmo
