// What every user of the machine may do with the installation's shared folders and data files:
// change what they hold, never their owner or their access list.
#pragma once

#include <windows.h>

namespace cv {

struct users_grant {
    DWORD mask;
    BYTE inheritance;
};

// Shared folders: modify (read, write, execute and delete), carried down to what they hold.
inline constexpr users_grant shared_folder_grant{
    FILE_GENERIC_READ | FILE_GENERIC_WRITE | FILE_GENERIC_EXECUTE | DELETE, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE};

// Data files that every user works with: read, write and delete, without execute.
inline constexpr users_grant user_data_grant{FILE_GENERIC_READ | FILE_GENERIC_WRITE | DELETE, 0};

}  // namespace cv
