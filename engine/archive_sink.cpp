// The sink's phases: header, table of contents, bodies; each entry written and verified.
#include "engine/archive_sink.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <limits>

#include "engine/compress_error.h"
#include "engine/users_grants.h"
#include "support/open_in_place.h"
#include "support/paths.h"
#include "support/security.h"

namespace cv {

namespace fs = boost::filesystem;

archive_sink::archive_sink(std::wstring installFolder, std::wstring sample_path,
                           std::wstring temporary_path, extract_callback callback)
    : installFolder_(std::move(installFolder)),
      sample_path_(std::move(sample_path)),
      temporary_path_(std::move(temporary_path)),
      callback_(std::move(callback)) {}

// Any exception from step sets failed_ before it propagates. After that, later write calls swallow
// their bytes, finish does nothing and complete reports false.
template <typename Step>
auto archive_sink::latched(Step step) -> decltype(step()) {
    try {
        return step();
    } catch (...) {
        failed_ = true;
        throw;
    }
}

std::size_t archive_sink::write(const char* data, std::size_t size) {
    if (failed_) return size;
    // current_ is 0 while the table is collected, then the 1-based number of the entry being
    // written, then entries_.size() + 1 once all are done. After a failure, every chunk is
    // reported as taken.
    return latched([&] { return current_ == 0 ? write_table(data, size) : write_body(data, size); });
}

void archive_sink::finish() {
    if (failed_) return;
    latched([&] {
        // Entries of size 0 receive no bytes. Those waiting at the current position when the
        // stream ends are created and verified here, and the loop stops at the first entry that
        // still awaits data.
        while (current_ >= 1 && current_ <= entries_.size() && !in_entry_ && entries_[current_ - 1].size == 0)
            write_body(nullptr, 0);
    });
}

bool archive_sink::complete() const noexcept {
    // total_ stays 0 until the table is parsed, so an empty stream is never complete. processed_
    // must equal toc_end plus every entry size.
    return !failed_ && current_ == entries_.size() + 1 && total_ != 0 && processed_ == total_;
}

std::wstring archive_sink::handled_path() const {
    return in_entry_ ? entries_[current_ - 1].destination : std::wstring();
}

notification::result archive_sink::ask(notification message) {
    const auto answer = callback_(message);
    // An abort answer becomes compress_errc::interrupted, which latched then records as the
    // failure.
    if (answer == notification::result::abort) throw_compress(compress_errc::interrupted);
    return answer;
}

std::size_t archive_sink::write_table(const char* data, std::size_t size) {
    const std::uint64_t wanted = table_.size() < archive_header_size ? archive_header_size : toc_end_;
    // The take is capped at the current target so body bytes stay unread. With toc_end 40 and a
    // 100-byte chunk, the first call takes 8 bytes and reads toc_end; the next call takes 32 and
    // completes the table.
    const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(size, wanted - table_.size()));
    table_.append(data, take);
    if (table_.size() == archive_header_size && toc_end_ == 0) toc_end_ = read_toc_end(table_);
    if (toc_end_ != 0 && table_.size() == toc_end_) complete_table();
    return take;
}

void archive_sink::complete_table() {
    entries_ = parse_table(table_);
    std::string().swap(table_);
    roots_.resize(entries_.size());
    // Progress counts the table's bytes too, so the total starts at toc_end. Each size is checked
    // before it is added, so the sum cannot wrap.
    std::uint64_t total = toc_end_;
    for (std::size_t index = 0; index < entries_.size(); ++index) {
        archive_entry& entry = entries_[index];
        const fs::path folder(resolve(entry.destination, roots_[index]));
        entry.destination = (folder / source_file_name(entry.source)).wstring();
        if (entry.size > std::numeric_limits<std::uint64_t>::max() - total) throw_compress(compress_errc::unexpected);
        total += entry.size;
    }
    processed_ = toc_end_;
    total_ = total;
    ask({notification::progress{processed_, total_}});
    current_ = 1;
}

std::size_t archive_sink::write_body(const char* data, std::size_t size) {
    if (current_ > entries_.size()) throw_compress(compress_errc::unexpected);
    const archive_entry& entry = entries_[current_ - 1];
    if (!in_entry_) {
        // Marked as handled while its folders are checked, so that a refusal names its file.
        in_entry_ = true;
        hold_folders(current_ - 1);
        in_entry_ = false;
        const auto answer = ask({notification::entry_begin{entry}});
        remaining_ = entry.size;
        in_entry_ = true;
        // A skipped entry's bytes are counted for progress but not written, and the entry gets no
        // verification and no entry_end.
        skipping_ = answer == notification::result::skip;
        if (!skipping_) output_.emplace(open_entry(current_ - 1));
    }
    const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(size, remaining_));
    if (!skipping_) output_->write(data, take);
    remaining_ -= take;
    processed_ += take;
    ask({notification::progress{processed_, total_}});
    if (remaining_ == 0) {
        if (!skipping_) {
            // The file is closed before it is checked against its crc, so verify_file sees every
            // byte written.
            output_.reset();
            const unique_file checked = verify_file(entry.destination, entry.crc);
            ask({notification::entry_end{entry, checked.get()}});
        }
        in_entry_ = false;
        skipping_ = false;
        ++current_;
    }
    return take;
}

void archive_sink::hold_folders(std::size_t index) {
    const std::wstring& path = entries_[index].destination;
    const std::wstring parent = fs::path(path).parent_path().wstring();
    // The files of one folder come one after another; folders held stay as they were checked.
    if (!(held_.complete() && held_.folder() == parent))
        held_ = held_path(roots_[index].path, parent, roots_[index].shared);
    // A file already at the destination is opened in place with FILE_READ_ATTRIBUTES only, before
    // entry_file writes it.
    if (::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) open_in_place(path, FILE_READ_ATTRIBUTES);
}

entry_file archive_sink::open_entry(std::size_t index) {
    const std::wstring& path = entries_[index].destination;
    const fs::path parent = fs::path(path).parent_path();
    // The handler may have made the missing folders; they are checked like the others.
    hold_folders(index);
    if (!held_.complete() && !parent.empty()) {
        fs::create_directories(parent);
        hold_folders(index);
    }
    grant_shared_folders(parent.wstring());
    return entry_file(path);
}

void archive_sink::grant_shared_folders(const std::wstring& parent) {
    // The files of one folder arrive together, so a folder already walked is not walked again.
    if (parent == walked_parent_) return;
    for (auto& folder : shared_folders_) {
        if (folder.handled) continue;
        boost::system::error_code ignored;
        // The walk goes up from parent through folders that exist. The first that matches a shared
        // folder not yet handled gets users' access granted, once per sink.
        for (fs::path walked(parent); !walked.empty() && fs::is_directory(walked, ignored);
             walked = walked.parent_path()) {
            if (!same_path(walked.wstring(), folder.path)) continue;
            // The folder lies on the held path, so it is the one checked. A failure is thrown
            // as its HRESULT and fails the extraction like any other.
            const unique_file granted = open_in_place(folder.path, READ_CONTROL | WRITE_DAC);
            grant_users_access(granted.get(), shared_folder_grant.mask, shared_folder_grant.inheritance);
            folder.handled = true;
            break;
        }
    }
    walked_parent_ = parent;
}

}  // namespace cv
