#pragma once
// The seasonal pictures of the title screen, drawn at run time.
#include <QPixmap>
#include <string>

// Picture of a decoration component ("ImageFuji", ...); a null pixmap for an unknown name.
QPixmap SeasonPicture(const std::string& name);
