// extract_payload: started, the pump through the sink, then finished or one error.
#include "engine/extract_payload.h"

#include <functional>
#include <optional>

#include "engine/archive_sink.h"
#include "engine/bzip2_pump.h"
#include "engine/compress_error.h"
#include "engine/failure_code.h"

namespace cv {

namespace {

// Decompresses the payload into consume; answers the number of compressed bytes read.
using payload_pump = std::function<std::uint64_t(const byte_consumer& consume)>;

bool extract(const payload_pump& pump, const std::wstring& installFolder, const std::wstring& sample_path,
             const std::wstring& temporary_path, const extract_callback& callback) {
    // Optional, so that the handler below can tell whether the sink was ever built before asking
    // it for a path.
    std::optional<archive_sink> sink;
    try {
        // Inside the try, so a throw from the started handler ends as one error notification, like
        // any other failure.
        callback({notification::started{}});
        sink.emplace(installFolder, sample_path, temporary_path, callback);
        // The pump answers the compressed bytes it read, which finished reports beside the sink's
        // total.
        const std::uint64_t read = pump([&](const char* data, std::size_t size) { return sink->write(data, size); });
        sink->finish();
        // A stream that ends before every entry was completed is a failure, not a success.
        if (!sink->complete()) throw_compress(compress_errc::unexpected);
        const std::uint64_t total = sink->total();
        callback({notification::finished{read, total}});
        return true;
    } catch (...) {
        failure_report report = translate_failure(std::current_exception());
        // A non-empty path from the sink replaces the one the translation found.
        if (sink && sink->handled_path().size()) report.path = sink->handled_path();
        try {
            callback({notification::error{report.code, report.path}});
        } catch (...) {
            // The answer to an error is ignored, and so is a failure to hear it.
        }
        return false;
    }
}

}  // namespace

bool extract_payload(std::istream& source, const std::wstring& installFolder, const std::wstring& sample_path,
                     const std::wstring& temporary_path, const extract_callback& callback) {
    return extract([&](const byte_consumer& consume) { return pump_bzip2(source, consume); }, installFolder,
                   sample_path, temporary_path, callback);
}

bool extract_payload(payload& source, unsigned workers, const ready_wait& wait, const std::wstring& installFolder,
                     const std::wstring& sample_path, const std::wstring& temporary_path,
                     const extract_callback& callback) {
    // The two overloads differ only in the pump: one decompresses the single stream, the other
    // uses blocks that workers may decompress while wait serves the calling thread.
    return extract([&](const byte_consumer& consume) { return pump_payload(source, workers, consume, wait); },
                   installFolder, sample_path, temporary_path, callback);
}

}  // namespace cv
