#pragma once
// The maker's file helpers: shell open, and the process-wide list of first-level subfolders.
#include <string>

#include "platform/ShellOpen.h"

// Opens the file with the desktop's default action; done, when given, learns how the open
// ended (platform::ShellOpenFile tells when and on which thread).
void ShellOpen(const std::string& file, const std::string& parameters, const std::string& folder, int showMode,
               platform::ShellOpenDone done = {});

void ListSubfolders(const std::string& folder);
void ResetFolderList();
int FolderListCount();
std::string NextFolderListItem();
