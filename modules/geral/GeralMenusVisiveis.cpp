// The menus every user may open: the application's always-visible menus.
#include "modules/geral/GeralDireitos.h"

#include <QStringList>

#include <algorithm>

namespace {

constexpr int MenusSempreVisiveis[] = {10000, 19000, 980000, 982000, 983000, 984000, 990000, 999000};

} // namespace

bool MenuSempreVisivel(int iMenu)
{
  return std::binary_search(std::begin(MenusSempreVisiveis), std::end(MenusSempreVisiveis), iMenu);
}

QString LstMenuSempreVisivel()
{
  QStringList l;
  for (int iMenu : MenusSempreVisiveis)
    l.append(QString::number(iMenu));
  return l.join(QStringLiteral(", "));
}
