#pragma once
// A queue of asynchronous whole-file writes for games that keep files of their own: one write at a
// time in the order asked, so writes to one path land in order; errors reach the call-back, never
// the caller. Call-backs run on the main thread (engine::MainThreadQueue).
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quarn::Vimmo {

/// Ordered asynchronous file writer. Use from the main thread only.
class FileWriter {
public:
    /// Error text of a failed transfer; none on success.
    using Error = std::optional<std::string>;
    /// Called when a write ended; may be empty.
    using OnComplete = std::function<void(const Error& error)>;
    /// Called when a read ended with the bytes read (as far as it got) and the error, if any.
    using OnLoaded = std::function<void(const std::vector<std::uint8_t>& bytes, const Error& error)>;

    /// One queued write.
    struct Item {
        std::string path;
        std::vector<std::uint8_t> bytes;
        OnComplete onComplete;
    };

    FileWriter();
    /// Queued writes still finish (and call back) after the writer is gone, so none is lost.
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    /// Queue a write of text as UTF-8 without a byte-order mark.
    void SaveAsync(const std::string& path, std::string_view text, OnComplete onComplete);
    /// Queue a write of bytes; starts the writer when the queue was empty.
    void SaveAsync(const std::string& path, std::vector<std::uint8_t> bytes, OnComplete onComplete);
    /// Read a whole file; onComplete runs on the main thread.
    static void LoadBinaryAsync(const std::string& path, OnLoaded onComplete);

    /// Writes queued or running.
    std::size_t PendingCount() const;

private:
    struct State {
        std::deque<Item> queue;
        // The head is being written; a call-back that queues more must not start it again.
        bool writing = false;
    };
    static void StartHead(const std::shared_ptr<State>& state);
    std::shared_ptr<State> state_;
};

}  // namespace Quarn::Vimmo
