#pragma once
// The framework's analytics: events and user properties wait in a queue and go to the analytics
// back-end once it is ready; ad revenue goes on to the attribution service too.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Quarn::Vimmo {

class AdjustWrapper;
class IFirebaseWrapper;

/// Event queue in front of the analytics back-end; main thread only.
class Analytics {
public:
    /// Kind of an event; all but Custom have the back-end's standard names.
    enum class EventType { AppOpen = 0, LevelStart = 1, LevelEnd = 2, Custom = 3 };
    /// Kind of a parameter; all but Custom have the back-end's standard names.
    enum class ParamType { LevelName = 0, Index = 1, Custom = 2 };
    /// How a parameter's value is passed.
    enum class ValueType { Int = 0, Float = 1, String = 2 };

    /// Longest string value sent; longer ones are cut.
    static constexpr std::size_t MaxStringLength = 99;

    /// One event parameter.
    class Param {
    public:
        /// A standard parameter with an integer value.
        Param(Analytics::ParamType type, std::int64_t value);
        /// A standard parameter with a float value.
        Param(Analytics::ParamType type, double value);
        /// A standard parameter with a string value (none becomes "", longer than 98 is cut to 99).
        Param(Analytics::ParamType type, std::optional<std::string> value);
        /// A custom parameter with an integer value.
        Param(std::string customName, std::int64_t value);
        /// A custom parameter with a float value.
        Param(std::string customName, double value);
        /// A custom parameter with a string value (as above).
        Param(std::string customName, std::optional<std::string> value);
        /// A custom parameter with a string value.
        Param(std::string customName, const char* value);

        /// Standard or custom.
        Analytics::ParamType Type() const { return type_; }
        /// Which of the values counts.
        Analytics::ValueType ValueType() const { return valueType_; }
        /// Name of a custom parameter.
        const std::string& CustomName() const { return customName_; }
        /// The integer value.
        std::int64_t IntValue() const { return intValue_; }
        /// The float value.
        double FloatValue() const { return floatValue_; }
        /// The string value.
        const std::string& StringValue() const { return stringValue_; }
        /// The name the back-end knows it by ("level_name", "index" or the custom name).
        std::string BackendName() const;

    private:
        static std::string Clip(std::optional<std::string> value);
        Analytics::ParamType type_ = Analytics::ParamType::Custom;
        Analytics::ValueType valueType_ = Analytics::ValueType::Int;
        std::string customName_;
        std::int64_t intValue_ = 0;
        double floatValue_ = 0;
        std::string stringValue_;
    };

    /// One event with its parameters.
    class Event {
    public:
        /// An event; the custom name is kept only for Custom events.
        Event(Analytics::EventType type, std::string customName, std::vector<Param> parameters);
        /// Its kind.
        Analytics::EventType Type() const { return type_; }
        /// Name of a custom event ("" otherwise).
        const std::string& CustomName() const { return customName_; }
        /// Its parameters, possibly none.
        const std::vector<Param>& Parameters() const { return parameters_; }
        /// The name the back-end knows it by ("app_open", "level_start", "level_end" or the custom name).
        std::string BackendName() const;

    private:
        Analytics::EventType type_;
        std::string customName_;
        std::vector<Param> parameters_;
    };

    /// User properties as key and value pairs.
    struct UserProperty {
        /// The pairs, in order.
        std::vector<std::pair<std::string, std::string>> Pairs;
    };

    /// Analytics reporting revenue to adjust (may be null).
    explicit Analytics(AdjustWrapper* adjust);
    ~Analytics();

    /// The attribution wrapper revenue goes to (may be null).
    void SetAdjust(AdjustWrapper* adjust) { adjust_ = adjust; }
    /// The back-end wrapper; events wait until one is set and it has finished initialising.
    void SetFirebase(std::shared_ptr<IFirebaseWrapper> firebase);
    /// The back-end wrapper, or null.
    IFirebaseWrapper* Firebase() const { return firebase_.get(); }

    /// Queue a standard event, then try to send.
    void AddEvent(EventType type, std::vector<Param> parameters = {});
    /// Queue a custom event, then try to send.
    void AddEvent(const std::string& customEventName, std::vector<Param> parameters = {});
    /// Queue an event (the name counts for Custom only), then try to send.
    void AddEvent(EventType type, const std::string& customEventName, std::vector<Param> parameters);
    /// Queue "vx_error" with the message as "arg".
    void AddErrorEvent(const std::string& message);
    /// Queue "vx_revenue" with the placement and revenue, and report the revenue to attribution.
    void AddRevenueEvent(const std::string& userPlacement, double revenue, const std::string& networkName,
                         const std::string& adUnitId, const std::string& maxPlacement);
    /// Store user properties (replacing earlier ones), then try to send.
    void SetUserProperty(UserProperty property);
    /// Deliver what waits: nothing while there is no back-end or it initialises; to a ready back-end
    /// user properties once and every queued event; a back-end that is not ready drops them.
    /// A back-end error is logged at error level (never exception: that would come back here
    /// through the log hook) and drops only the one event or pair.
    void TrySend();
    /// Once per frame: TrySend.
    void ManualUpdate() { TrySend(); }

    /// Events waiting.
    std::size_t QueuedCount() const { return eventQueue_.size(); }
    /// Whether the stored user properties went out (or were dropped).
    bool UserPropertySent() const { return userPropertySent_; }

private:
    std::deque<Event> eventQueue_;
    std::optional<UserProperty> userProperty_;
    bool userPropertySent_ = false;
    bool sending_ = false;
    AdjustWrapper* adjust_ = nullptr;
    std::shared_ptr<IFirebaseWrapper> firebase_;
};

/// The analytics back-end as the framework sees it.
class IFirebaseWrapper {
public:
    virtual ~IFirebaseWrapper() = default;
    /// Still checking its dependencies.
    virtual bool Initializing() const = 0;
    /// Ready to take events.
    virtual bool Ready() const = 0;
    /// Log one event; may throw.
    virtual void SendEvent(const Analytics::Event& event) = 0;
    /// Set user properties; may throw.
    virtual void SendUserProperty(const Analytics::UserProperty& property) = 0;
};

}  // namespace Quarn::Vimmo
