#include "Src/BB_FileHandler.h"

#include <direct.h>
#include <share.h>

#include <algorithm>
#include <cstring>

void BB_FileHandler::SetDirectory(const std::string& directory)
{
    m_directory = directory;
    _mkdir(directory.c_str());
}

std::string BB_FileHandler::JoinPath(const std::string& directory, const std::string& fileName)
{
    return directory + '\\' + fileName;
}

// The sharing mode is always spelled out: what fopen_s shares differs between Windows and Wine.
BB_File BB_FileHandler::OpenFile(const char* mode, int sharing) const
{
    return BB_File(_fsopen(JoinPath(m_directory, m_fileName).c_str(), mode, sharing));
}

void BB_FileHandler::Open()
{
    if (!m_stream && !m_fileName.empty()) {
        m_stream = OpenFile("at+", _SH_DENYWR);
        m_byteCount = FileSize();
    }
}

void BB_FileHandler::OpenTruncated()
{
    if (!m_fileName.empty()) {
        Close();
        m_stream = OpenFile("wt", _SH_DENYRW);
        m_byteCount = 0;
    }
}

void BB_FileHandler::Write(const char* text)
{
    Open();
    if (!m_stream) {
        return;
    }
    if (std::fputs(text, m_stream.get()) == EOF) {
        Close();
        return;
    }
    std::fflush(m_stream.get());
    m_byteCount += std::strlen(text) + 1;
}

int BB_FileHandler::FileSize() const
{
    const BB_File probe = OpenFile("rb", _SH_DENYWR);
    if (!probe) {
        return 0;
    }
    std::fseek(probe.get(), 0, SEEK_END);
    return std::max(std::ftell(probe.get()), 0L);
}
