// Writing a file beside its place and renaming it there through its handle.
#include "support/write_in_place.h"

#include <string>
#include <system_error>

#include "support/system_error.h"

namespace cv {

namespace {

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr int PendingNames = 16;

// The file to write: made new as pendingName, a file of that name left from before removed
// first. A link standing there is neither followed nor removed: a numbered name serves instead.
unique_file MakePending(const held_folder& folder, const std::wstring& pendingName, std::wstring& made) {
    for (int attempt = 0; attempt < PendingNames; ++attempt) {
        const std::wstring name = attempt == 0 ? pendingName : pendingName + L"." + std::to_wstring(attempt);
        try {
            if (const unique_file left = folder.open_existing(name, DELETE | FILE_WRITE_ATTRIBUTES, ShareAll))
                delete_opened(left.get());
            made = name;
            return folder.open(name, GENERIC_WRITE | DELETE | FILE_WRITE_ATTRIBUTES, CREATE_NEW, 0);
        } catch (const std::system_error& error) {
            if (static_cast<DWORD>(error.code().value()) != link_in_the_way) throw;
        }
    }
    throw_win32(link_in_the_way);
}

// An earlier file of the name loses its read-only attribute, which would refuse the rename,
// and gets it back unless the rename replaced it; it is not held open meanwhile, since an open
// file cannot be replaced. A link there is left alone: the rename replaces the link, never
// what it points to.
class EarlierFile {
public:
    EarlierFile(const held_folder& folder, const std::wstring& name) : folder_(folder), name_(name) {
        try {
            const unique_file file = Open();
            if (!file) return;
            attributes_ = attributes_of(file.get());
            if (attributes_ & FILE_ATTRIBUTE_READONLY) set_attributes(file.get(), FILE_ATTRIBUTE_NORMAL);
        } catch (const std::system_error&) {
            attributes_ = 0;
        }
    }
    EarlierFile(const EarlierFile&) = delete;
    EarlierFile& operator=(const EarlierFile&) = delete;
    void Replaced() noexcept { attributes_ = 0; }
    ~EarlierFile() {
        if (!(attributes_ & FILE_ATTRIBUTE_READONLY)) return;
        try {
            if (const unique_file file = Open()) set_attributes(file.get(), attributes_);
        } catch (const std::system_error&) {
        }
    }

private:
    unique_file Open() const {
        return folder_.open_existing(name_, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, ShareAll);
    }

    const held_folder& folder_;
    const std::wstring& name_;
    DWORD attributes_ = 0;
};

}  // namespace

void put_in_place(const held_folder& folder, HANDLE file, const std::wstring& name, DWORD attributes) {
    EarlierFile earlier(folder, name);
    folder.move_into(file, name, true);
    earlier.Replaced();
    try {
        set_attributes(file, attributes);
    } catch (const std::system_error&) {
        // In place and whole: its attributes are a courtesy.
    }
}

bool write_in_place(const held_folder& folder, const std::wstring& name, const std::wstring& pendingName,
                    const std::function<bool(HANDLE file)>& write, DWORD attributes,
                    const std::function<void(const std::wstring& writtenName)>& ready) noexcept {
    try {
        std::wstring written;
        const unique_file file = MakePending(folder, pendingName, written);
        try {
            if (write(file.get()) && ::FlushFileBuffers(file.get())) {
                if (ready) ready(written);
                put_in_place(folder, file.get(), name, attributes);
                return true;
            }
        } catch (...) {
        }
        delete_opened(file.get());
    } catch (...) {
    }
    return false;
}

}  // namespace cv
