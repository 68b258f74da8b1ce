#pragma once
// Moving average over a fixed window. The window is allocated when the filter is set up; Update
// only touches the ring buffer and the running sum.
#include <vector>

namespace game {

/// Moving average of the last frames inputs of type T.
template <class T>
class LowPassFilterBase {
public:
    /// A one-frame window holding zero, which passes every input through unchanged.
    LowPassFilterBase() { Init(1, T{}); }
    /// A window of frames entries (below 1 becomes 1), all initialValue.
    LowPassFilterBase(int frames, T initialValue) { Init(frames, initialValue); }

    /// Pushes x into the window and returns the new average.
    T Update(T x) {
        sum = sum - buffer[index];
        buffer[index] = x;
        sum = sum + x;
        index = (index + 1) % frames;
        return sum / static_cast<float>(frames);
    }
    /// Refills the whole window with v and recomputes the sum.
    void Reset(T v) {
        for (auto& b : buffer) b = v;
        index = 0;
        sum = v * static_cast<float>(frames);
    }

    /// Window length, at least 1.
    int Frames() const { return frames; }
    /// Running sum of the window.
    const T& Sum() const { return sum; }

protected:
    void Init(int inFrames, T initialValue) {
        frames = inFrames < 2 ? 1 : inFrames;
        buffer.assign(static_cast<size_t>(frames), initialValue);
        index = 0;
        sum = initialValue * static_cast<float>(frames);
    }

    std::vector<T> buffer;
    int frames = 1;
    int index = 0;
    T sum{};
};

}  // namespace game
