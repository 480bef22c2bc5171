#include "Src/BB_LogFiles.h"

#include "Src/BB_FileHandler.h"

BB_LogFiles BB_LogFiles::FromSetting(const std::string& logFileName)
{
    const std::size_t backslash = logFileName.rfind('\\');
    const bool hasDirectory = backslash != std::string::npos;
    const std::string name = logFileName.substr(hasDirectory ? backslash + 1 : 0);
    const std::size_t dot = std::min(name.rfind('.'), name.size());

    BB_LogFiles files = FromParts(name.substr(0, dot), name.substr(dot));
    if (hasDirectory) {
        // Without its backslash, which the file handler adds: two at the start would name a server.
        files.directory = logFileName.substr(0, backslash);
    }
    return files;
}

BB_LogFiles BB_LogFiles::FromParts(const std::string& baseName, const std::string& extension)
{
    return {".", {baseName + "_A" + extension, baseName + "_B" + extension}};
}

void BB_LogFiles::Remove() const
{
    for (const std::string& name : names) {
        std::remove(BB_FileHandler::JoinPath(directory, name).c_str());
    }
}
