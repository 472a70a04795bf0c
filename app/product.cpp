// The product this installer carries: its id, key name, titles, version, and earlier install.
#include "app/product.h"

#include <stdexcept>

#include "support/paths.h"
#include "support/registry.h"

// Zero until CInstallApp's constructor sets it; product_key_name throws for zero.
int productId = 0;

std::wstring ProductTitle(bool shortOnly) { return shortOnly ? L"" CV_PRODUCT_NAME : L"" CV_PRODUCT_TITLE; }

std::wstring product_key_name(int id) {
    switch (id) {
    case VeltranoProductId:
        return L"" CV_PRODUCT_KEY_NAME;
    default:
        // Any other id is a program error.
        throw std::logic_error("logic error");
    }
}

std::wstring read_product_path(int id) {
    // Every failure (no maker key, no value, an exception, a recorded path that no longer exists)
    // gives an empty path, which callers read as no earlier installation.
    try {
        const cv::reg_key key = cv::reg_open_key(HKEY_LOCAL_MACHINE, MakerKey);
        if (!key) return {};
        std::wstring path;
        const std::wstring value = product_key_name(id) + L" Path";
        if (!cv::reg_read_string(key.get(), value.c_str(), path)) return {};
        return cv::path_exists(path) ? path : std::wstring();
    } catch (const std::exception&) {
        return {};
    }
}

std::wstring InstalledProgramPath() {
    // Read once; a first call before productId is set would cache the empty result of the failed
    // lookup for the whole process.
    static const std::wstring path = read_product_path(productId);
    return path;
}
