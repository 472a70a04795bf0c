// Ids of the uninstaller's messages in the French block; LocalizedStringId maps them to a language.
#pragma once

namespace umsg {

enum : unsigned {
    Title = 1200,
    Confirm = 1201,
    NeedAdministrator = 1202,
    CloseProduct = 1203,
    LogUnreadable = 1204,
    LogMalformed = 1205,
    LogOutside = 1206,
    Removing = 1207,
    StepOk = 1208,
    StepFailed = 1209,
    StepKept = 1210,
    FileTypes = 1211,
    RegistryData = 1212,
    Removed = 1213,
    NotRemoved = 1214,
    ExitCode = 1215,
    Progress = 1216,
    NotListed = 1220,
    InterruptedUndone = 1221,
    InterruptedRefused = 1222,
};

}  // namespace umsg
