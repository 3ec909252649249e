/*
 * Keeps the documents root in one global buffer, builds the data paths from it and creates the
 * folders they name. setDocumentsRoot has to run before documentsPath and createDocumentsFolders,
 * which take the buffer as it stands. The other functions wrap system path calls and report
 * failure through their result.
 */
#include "platform/DocumentsRoot.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

char documentsRoot[LAPIZOR_MAX_PATH];

bool setDocumentsRoot(const std::string& folder)
{
    documentsRoot[0] = 0;
    if (folder.empty())
        return false;
    std::string root = folder;
    if (root.back() != '/' && root.back() != '\\')
        root += '/';
    // The size leaves out the terminating zero, so the longest root that fits has 259 characters,
    // its slash included.
    if (root.size() >= size_t(LAPIZOR_MAX_PATH))
        return false;
    std::memcpy(documentsRoot, root.c_str(), root.size() + 1);
    return true;
}

std::string documentsPath(const std::string& relative) { return std::string(documentsRoot) + "Lapizor/" + relative; }

bool createFolder(const std::string& path)
{
    if (path.empty())
        return false;
    std::string partial;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        partial = path.substr(0, slash);
        start = slash + 1;
        // "/a/b" yields the prefixes "", "/a" and "/a/b"; the empty one before the leading slash
        // is skipped.
        if (partial.empty() || partial == ".")
            continue;
        if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    struct stat info;
    // EEXIST also comes from a plain file of that name, so the result rests on a folder really
    // being there.
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool createDocumentsFolders()
{
    bool ok = true;
    // createFolder stands left of ok, so one failure does not keep the later folders from being
    // tried.
    for (const char* folder : {"", "Designs/", "LightingModels/", "Animations/"})
        ok = createFolder(documentsPath(folder)) && ok;
    return ok;
}

std::string executablePath()
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return "";
    // readlink writes no terminating zero, hence the explicit length.
    return std::string(buffer, size_t(n));
}

std::string folderOfPath(const std::string& path)
{
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

bool changeCurrentDirectory(const std::string& folder) { return !folder.empty() && ::chdir(folder.c_str()) == 0; }

std::string absolutePath(const std::string& path)
{
    if (path.empty() || path[0] == '/')
        return path;
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd))
        return path;
    return std::string(cwd) + "/" + path;
}
