#pragma once
// The maker's file helpers: shell open, and the process-wide list of first-level subfolders.
#include <string>

void ShellOpen(const std::string& file, const std::string& parameters, const std::string& folder, int showMode);

void ListSubfolders(const std::string& folder);
void ResetFolderList();
int FolderListCount();
std::string NextFolderListItem();
