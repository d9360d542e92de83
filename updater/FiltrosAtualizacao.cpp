#include "updater/FiltrosAtualizacao.h"

#include <stdexcept>

namespace {

QString SemAspas(QString s)
{
  s = s.trimmed();
  for (QChar c : {u'\'', u'"'}) {
    if (s.size() >= 2 && s.front() == c && s.back() == c) {
      s = s.mid(1, s.size() - 2);
      if (c == u'\'')
        s.replace(QStringLiteral("''"), QStringLiteral("'"));
      return s;
    }
  }
  return s;
}

} // namespace

QStringList ListaTransacoes(const QString& sTexto)
{
  QStringList l;
  for (const QString& sParte : sTexto.split(u',')) {
    const QString s = SemAspas(sParte);
    if (!s.isEmpty())
      l.append(s);
  }
  return l;
}

std::optional<QList<int>> ListaRevendas(const QString& sTexto)
{
  QList<int> l;
  for (const QString& sParte : sTexto.split(u',')) {
    const QString s = SemAspas(sParte).trimmed();
    if (s.isEmpty())
      continue;
    bool bOk = false;
    const int i = s.toInt(&bOk);
    if (!bOk)
      return std::nullopt;
    l.append(i);
  }
  return l;
}

TEmpresaRevenda EmpresaRevendaEscolhida(const QString& sTexto)
{
  const QString s = sTexto.trimmed();
  const qsizetype iPonto = s.indexOf(u'.');
  TEmpresaRevenda er;
  er.iEmpresa = (iPonto < 0 ? s : s.left(iPonto)).trimmed().toInt();
  if (iPonto >= 0)
    er.iRevenda = s.mid(iPonto + 1).trimmed().toInt();
  return er;
}

QString LimpaMascaraCNPJ(const QString& sTexto)
{
  QString s = sTexto;
  s.remove(u'.').remove(u'/').remove(u'-');
  return s;
}

std::optional<qint64> CNPJFiltro(const QString& sTexto)
{
  const QString s = LimpaMascaraCNPJ(sTexto).trimmed();
  if (s.isEmpty())
    return std::nullopt;
  bool bOk = s.size() <= 14;
  for (QChar c : s)
    bOk = bOk && c.isDigit();
  if (!bOk)
    throw std::invalid_argument("CNPJ");
  return s.toLongLong();
}
