#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace amf {

// The AMF text on its way to the parser, made on a thread of its own a few
// pieces ahead of the parse: the file read (or inflated), put through the
// pump, and a declared encoding turned into UTF-8. The parse takes the
// pieces in order; the thread stops when it is told to or the text ends.
class PumpedText {
public:
    enum class Outcome { Piece, Failed, AgainAsLatin1 };
    // The blanks before a text's first character: the line ends among them
    // ("\r\n", "\r" or "\n") and the characters after the last.
    struct Blanks {
        int64_t lines = 0;
        int64_t columns = 0;
        bool afterReturn = false;
        void take(char c)
        {
            if (c == '\n' && afterReturn) {
                afterReturn = false;
                return;
            }
            afterReturn = c == '\r';
            if (c == '\n' || c == '\r') {
                ++lines;
                columns = 0;
            } else {
                ++columns;
            }
        }
    };
    struct Piece {
        Outcome outcome = Outcome::Piece;
        std::string text; // UTF-8
        std::vector<size_t> escaped; // where in text the pump wrote "&amp;" for a bare "&"
        int64_t position = 0; // how far into the file it reaches, for progress
        bool last = false;
        std::string why; // for a failure
        Blanks blanksBefore; // on the piece the text begins in
    };

    // cancel, when set, stops the reading ahead before its next read.
    PumpedText(const char* path, bool asLatin1, const std::atomic<bool>* cancel);
    ~PumpedText();
    PumpedText(const PumpedText&) = delete;
    PumpedText& operator=(const PumpedText&) = delete;

    // The next piece into piece, whose text buffer goes back to be filled
    // again; false when none came within the wait, so the caller can look
    // for a stop.
    bool next(Piece& piece, std::chrono::milliseconds wait);

private:
    static constexpr size_t kAhead = 4;

    // Hands a piece over; false once the parse wants no more.
    bool put(Piece&& piece);
    std::string spare();

    // The text ends with a failure; the parse takes it after what came before.
    void fail(Outcome outcome, std::string why);
    void run();
    void produce();
    const char* m_path;
    const bool m_asLatin1;
    const std::atomic<bool>* m_cancel;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Piece> m_ready;
    std::vector<std::string> m_spare;
    std::exception_ptr m_error;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace amf
