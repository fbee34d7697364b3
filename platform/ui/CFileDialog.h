#pragma once

#include "platform/ui/CDialog.h"
#include "platform/ui/FileListBox.h"

#include <string>
#include <utility>
#include <vector>

// Options of the file dialogs.
constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

// The save-file dialog: a name, the folder being browsed with its folders
// and the files the chosen type lets through, the type, OK and Cancel. It
// browses the device file system only; the path it returns is a device path
// ("\My Documents\run.tvk"). A name without an extension gets the default
// one; with OFN_OVERWRITEPROMPT an existing file is replaced only after a
// Yes to the question.
class CFileDialog : public CDialog {
public:
    CFileDialog(BOOL openFileDialog, const char* defaultExt = nullptr, const char* fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* filter = nullptr,
                CWnd* parent = nullptr);

    INT_PTR DoModal() override;

    std::string GetPathName() const { return m_path; }
    std::string GetFileName() const;
    std::string GetFileExt() const;
    std::string GetFileTitle() const;

    // The folder shown and its entries (for tests and scripts).
    const std::string& Folder() const { return m_folder; }
    const std::vector<std::pair<std::string, std::string>>& Filters() const { return m_filters; }
    std::size_t FilterIndex() const { return m_filterIndex; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    DWORD m_flags;

    static constexpr int kNameEdit = 100, kFolderText = 101, kUpButton = 102, kList = 103, kTypeButton = 104;

private:
    void ShowFolder(const std::string& folder);
    bool Accepts(const std::string& fileName) const;
    void OnUp();
    void OnNextType();

    bool m_open;
    std::string m_defaultExt;
    std::string m_initialName;
    std::vector<std::pair<std::string, std::string>> m_filters;  // (shown, pattern)
    std::size_t m_filterIndex = 0;
    std::string m_folder;
    std::string m_path;
    FileListBox m_list;
};
