#include "services/framework/FileWriter.h"

#include "engine/core/Log.h"
#include "engine/platform/FileIO.h"

#include <exception>

namespace Quarn::Vimmo {

FileWriter::FileWriter() : state_(std::make_shared<State>()) {}

FileWriter::~FileWriter() = default;

void FileWriter::SaveAsync(const std::string& path, std::string_view text, OnComplete onComplete) {
    SaveAsync(path, std::vector<std::uint8_t>(text.begin(), text.end()), std::move(onComplete));
}

void FileWriter::SaveAsync(const std::string& path, std::vector<std::uint8_t> bytes, OnComplete onComplete) {
    state_->queue.push_back(Item{path, std::move(bytes), std::move(onComplete)});
    if (!state_->writing) StartHead(state_);
}

std::size_t FileWriter::PendingCount() const { return state_->queue.size(); }

void FileWriter::StartHead(const std::shared_ptr<State>& state) {
    Item& head = state->queue.front();
    state->writing = true;
    // The item stays queued while it is written, so a later item waits for it. The continuation
    // holds the state, so the queue drains even when the writer is destroyed meanwhile.
    engine::FileIO::WriteAllAsync(head.path, std::move(head.bytes), [state](engine::FileIO::Error error) {
        Item done = std::move(state->queue.front());
        state->queue.pop_front();
        state->writing = false;
        if (done.onComplete) {
            // A throwing call-back must not stall the queue behind it.
            try {
                done.onComplete(error);
            } catch (const std::exception& e) {
                engine::Log::Exception(fmt::format("FileWriter: call-back for {} failed: {}", done.path, e.what()));
            }
        }
        if (!state->writing && !state->queue.empty()) StartHead(state);
    });
}

void FileWriter::LoadBinaryAsync(const std::string& path, OnLoaded onComplete) {
    engine::FileIO::ReadAllAsync(path, [onComplete = std::move(onComplete)](std::vector<std::uint8_t> bytes,
                                                                           engine::FileIO::Error error) {
        if (onComplete) onComplete(bytes, error);
    });
}

}  // namespace Quarn::Vimmo
