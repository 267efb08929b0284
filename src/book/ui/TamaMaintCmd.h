#pragma once
// The book window's maintenance commands of its "管理" menu (テキストファイル
// 出力, テキストファイル読込, 玉帳年度更新, 玉帳追加読込, 玉帳重複排除) and the
// 採録実行 buttons, registered under their navigator keys.
void RegisterTamaMaintCommands();
