#include "platform/ui/CFileDialog.h"

#include "platform/kernel/DeviceFileSystem.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ResourceTables.h"
#include "platform/ui/WindowApi.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// Placed in dialog units of Tahoma 8 pt (base units 11 x 27 at 192 dpi give
// the pixel layout of a 480 x 536 client area). The labels end short of
// their fields, which would otherwise lose their left border (and the
// folder its leading backslash) under them.
constexpr DialogItemTemplate kItems[] = {
    {-1, "STATIC", "Name:", kChild | SS_LEFT, 5, 3, 28, 8},
    {CFileDialog::kNameEdit, "EDIT", "", kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 34, 2, 133, 11},
    {-1, "STATIC", "Folder:", kChild | SS_LEFT, 5, 18, 28, 8},
    {CFileDialog::kFolderText, "STATIC", "", kChild | SS_LEFT, 34, 18, 100, 8},
    {CFileDialog::kUpButton, "BUTTON", "Up", kChild | WS_TABSTOP | BS_PUSHBUTTON, 138, 16, 29, 12},
    {-1, "STATIC", "Type:", kChild | SS_LEFT, 5, 130, 28, 8},
    {CFileDialog::kTypeButton, "BUTTON", "", kChild | WS_TABSTOP | BS_PUSHBUTTON, 34, 128, 133, 12},
    {IDOK, "BUTTON", "OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 44, 145, 40, 13},
    {IDCANCEL, "BUTTON", "Cancel", kChild | WS_TABSTOP | BS_PUSHBUTTON, 90, 145, 40, 13},
};
constexpr DialogTemplate kSaveTemplate{0,   "Save As", WS_POPUP | WS_CAPTION | DS_SETFONT, "Tahoma", 8, 0, 0, 172,
                                       160, kItems};

std::string Lower(std::string s)
{
    // The cast matters because tolower is undefined for negative values, which a plain char above
    // 127 can be.
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Join(const std::string& folder, const std::string& name)
{
    // The root already ends in a backslash, so "\" and "a.txt" give "\a.txt", while "\Jobs" and
    // "a.txt" give "\Jobs\a.txt".
    return folder == "\\" ? "\\" + name : folder + "\\" + name;
}

// A path that cannot be mapped, or a disk error, counts as no folder; the error_code form keeps
// is_directory from throwing.
bool IsFolder(const std::string& devicePath)
{
    auto host = DeviceFileSystem::ToHost(devicePath);
    std::error_code ec;
    return host && std::filesystem::is_directory(*host, ec);
}

}  // namespace

CFileDialog::CFileDialog(BOOL openFileDialog, const char* defaultExt, const char* fileName, DWORD flags,
                         const char* filter, CWnd* parent)
    : CDialog(0, parent), m_flags(flags), m_open(openFileDialog != FALSE)
{
    if (defaultExt)
        m_defaultExt = defaultExt;
    // Stored without its dot, since OnOK puts one in front when it appends the extension.
    if (!m_defaultExt.empty() && m_defaultExt.front() == '.')
        m_defaultExt.erase(0, 1);
    if (fileName)
        m_initialName = fileName;
    // "Shown|pattern|Shown|pattern||"
    if (filter) {
        std::string f = filter;
        std::vector<std::string> parts;
        std::size_t start = 0;
        // Cuts the text at each bar. "Text|*.txt|All|*.*||" yields Text, *.txt, All, *.* and an
        // empty part, from which the loop below makes two pairs; the leftover part has no partner
        // and is ignored.
        while (start < f.size()) {
            std::size_t bar = f.find('|', start);
            if (bar == std::string::npos)
                bar = f.size();
            parts.push_back(f.substr(start, bar - start));
            start = bar + 1;
        }
        for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
            if (parts[i].empty())
                break;
            m_filters.emplace_back(parts[i], parts[i + 1]);
        }
    }
    // Keeps the list from being empty, which Accepts relies on when indexing it and OnNextType
    // when taking the remainder.
    if (m_filters.empty())
        m_filters.emplace_back("All Files (*.*)", "*.*");
}

std::string CFileDialog::GetFileName() const
{
    std::size_t slash = m_path.rfind('\\');
    return slash == std::string::npos ? m_path : m_path.substr(slash + 1);
}

std::string CFileDialog::GetFileExt() const
{
    std::string name = GetFileName();
    // The last dot counts: "a.tar.gz" has the extension "gz" and the title "a.tar".
    std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string CFileDialog::GetFileTitle() const
{
    std::string name = GetFileName();
    std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

INT_PTR CFileDialog::DoModal()
{
    // Forgets the path of an earlier run, so a cancelled dialog leaves it empty.
    m_path.clear();
    return DoModalWith(kSaveTemplate);
}

bool CFileDialog::Accepts(const std::string& fileName) const
{
    std::string pattern = m_filters[m_filterIndex].second;
    // Patterns are "*.*" or "*.ext", several separated by ';'.
    std::size_t start = 0;
    while (start <= pattern.size()) {
        std::size_t semi = pattern.find(';', start);
        std::string one = pattern.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
        if (one == "*.*" || one == "*")
            return true;
        // Everything after the star is compared with the end of the name, ignoring case: "*.TXT"
        // gives the tail ".txt", which fits "Notes.txt". A pattern without a leading star matches
        // nothing.
        if (one.size() > 1 && one[0] == '*') {
            std::string tail = Lower(one.substr(1));
            std::string name = Lower(fileName);
            if (name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0)
                return true;
        }
        if (semi == std::string::npos)
            break;
        start = semi + 1;
    }
    return false;
}

void CFileDialog::ShowFolder(const std::string& folder)
{
    // OnNextType passes m_folder itself here, and assigning a string to itself leaves it
    // unchanged.
    m_folder = folder;
    SetDlgItemText(kFolderText, folder);
    std::vector<FileListBox::Entry> folders, files;
    if (auto host = DeviceFileSystem::ToHost(folder)) {
        std::error_code ec;
        // The error_code overloads report failures without throwing. An error ends the walk, and
        // the entries read so far are still listed.
        for (std::filesystem::directory_iterator it(*host, ec), end; !ec && it != end; it.increment(ec)) {
            std::string name = it->path().filename().string();
            if (name.empty() || name[0] == '.')
                continue;
            std::error_code kind;
            // Folders skip the filter, so the user can go through them whatever type is chosen.
            if (it->is_directory(kind))
                folders.push_back({name, true});
            else if (Accepts(name))
                files.push_back({name, false});
        }
    }
    auto byName = [](const FileListBox::Entry& a, const FileListBox::Entry& b) {
        return Lower(a.name) < Lower(b.name);
    };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    // The two lists are sorted separately and then joined, which puts folders ahead of files.
    folders.insert(folders.end(), files.begin(), files.end());
    m_list.SetEntries(std::move(folders));
    if (CWnd* up = GetDlgItem(kUpButton))
        up->EnableWindow(folder != "\\");
}

BOOL CFileDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Dialog units again, filling the gap between the folder row and the type row of the template.
    CRect listRect = MapDialogRect({5, 31, 167, 125});
    m_list.Create(listRect, this, kList);
    m_list.onTap = [this](const FileListBox::Entry& e) {
        if (e.folder) {
            ShowFolder(Join(m_folder, e.name));
        } else {
            SetDlgItemText(kNameEdit, e.name);
        }
    };
    SetDlgItemText(kTypeButton, m_filters[m_filterIndex].first);
    // The initial name may carry its folder.
    std::string folder = IsFolder("\\My Documents") ? "\\My Documents" : "\\";
    std::string name = m_initialName;
    // "\Jobs\a.txt" splits into "\Jobs" and "a.txt", and a slash at position 0 means the root. If
    // the folder part is relative or does not exist, the default folder stays, but the name still
    // loses that part.
    if (std::size_t slash = name.rfind('\\'); slash != std::string::npos) {
        std::string dir = slash == 0 ? "\\" : name.substr(0, slash);
        if (!dir.empty() && dir[0] == '\\' && IsFolder(dir))
            folder = dir;
        name = name.substr(slash + 1);
    }
    SetDlgItemText(kNameEdit, name);
    ShowFolder(folder);
    return TRUE;
}

void CFileDialog::OnUp()
{
    if (m_folder == "\\")
        return;
    std::size_t slash = m_folder.rfind('\\');
    // "\a\b" goes up to "\a"; for "\a" the slash is at 0, and cutting there would give an empty
    // string, so the root is named outright.
    ShowFolder(slash == 0 || slash == std::string::npos ? "\\" : m_folder.substr(0, slash));
}

void CFileDialog::OnNextType()
{
    // Each press steps to the next filter and wraps round after the last; the folder is listed
    // again because the filter decides which files show.
    m_filterIndex = (m_filterIndex + 1) % m_filters.size();
    SetDlgItemText(kTypeButton, m_filters[m_filterIndex].first);
    ShowFolder(m_folder);
}

BOOL CFileDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case kUpButton:
        OnUp();
        return TRUE;
    case kTypeButton:
        OnNextType();
        return TRUE;
    default:
        // OK and Cancel go on to the base class, whose message map leads to OnOK and OnCancel.
        return CDialog::OnCommand(wParam, lParam);
    }
}

void CFileDialog::OnOK()
{
    std::string name;
    GetDlgItemText(kNameEdit, name);
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    while (!name.empty() && name.front() == ' ')
        name.erase(0, 1);
    if (name.empty())
        return;
    // The name has to be a single path component, because Join simply appends it to the current
    // folder.
    bool bad = name == "." || name == ".." || name.find_first_of("\\/:*?\"<>|") != std::string::npos;
    // Read as unsigned, so bytes above 127 are not mistaken for control characters.
    for (unsigned char c : name)
        bad |= c < 32;
    if (bad) {
        ::MessageBox(m_hWnd, "The file name is not valid.", "Save As", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Any dot counts as an extension: with the default "txt", "notes" becomes "notes.txt" while
    // "v1.2" stays as typed.
    if (name.find('.') == std::string::npos && !m_defaultExt.empty())
        name += "." + m_defaultExt;
    std::string path = Join(m_folder, name);
    std::string error;
    auto host = DeviceFileSystem::ToHost(path, &error);
    if (!host) {
        ::MessageBox(m_hWnd, error.empty() ? "The file name is not valid." : error, "Save As",
                     MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    std::error_code ec;
    // Naming a folder opens it in the list instead of ending the dialog, and the name field is
    // cleared for the next entry.
    if (std::filesystem::is_directory(*host, ec)) {
        ShowFolder(path);
        SetDlgItemText(kNameEdit, "");
        return;
    }
    bool exists = std::filesystem::exists(*host, ec);
    if (m_open && !exists && (m_flags & OFN_FILEMUSTEXIST)) {
        ::MessageBox(m_hWnd, name + "\nFile not found.", "Open", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Any answer but Yes returns to the dialog with the typed name still in place.
    if (!m_open && exists && (m_flags & OFN_OVERWRITEPROMPT)) {
        int answer = ::MessageBox(m_hWnd, name + " already exists.\nDo you want to replace it?", "Save As",
                                  MB_YESNO | MB_ICONEXCLAMATION);
        if (answer != IDYES)
            return;
    }
    // Stored only after the checks have passed, and before EndDialog, so the path is ready when
    // DoModal returns.
    m_path = path;
    EndDialog(IDOK);
}
