/*
 * Gives the CRM operations one way to run a bound statement, look up a salesperson, stop with a
 * message and convert dates. Executa and Vendedor work on the connection they are handed and keep
 * no state. Aborta resets the cursor, reports through the callback if there is one, and then
 * throws, so nothing after a call to it runs.
 */
#include "modules/geral/crm/CrmComum.h"

#include "modules/geral/Geral.h"

#include "app/Datas.h"
#include "app/MensagemCallback.h"
#include "db/Conexao.h"
#include "db/SQLDataSet.h"

#include <QApplication>
#include <QJsonValue>

#include <stdexcept>

namespace Crm {

int Executa(TdmConexao& con, const QString& sComando, const QVariantMap& mValores)
{
  TSQLDataSet sds;
  sds.SetSQLConnection(con.SQLConnection());
  sds.SetCommandText(sComando);
  // The inner loop does not stop the outer one, so each parameter entry with a matching name gets
  // the value, whatever its case.
  for (TParam& p : sds.Params())
    for (auto it = mValores.cbegin(); it != mValores.cend(); ++it)
      if (p.Name.compare(it.key(), Qt::CaseInsensitive) == 0)
        p.SetValue(it.value());
  return sds.ExecSQL();
}

TResultadoConsulta Vendedor(TdmConexao& con, int iEmpresa, int iRevenda, int iVendedor)
{
  return con.Consulta(QStringLiteral("select USUARIO, DEPARTAMENTO, NRO_CONTATOS from FAT_VENDEDOR where EMPRESA = "
                                     ":EMPRESA and REVENDA = :REVENDA and VENDEDOR = :VENDEDOR"),
                      {{QStringLiteral("EMPRESA"), iEmpresa},
                       {QStringLiteral("REVENDA"), iRevenda},
                       {QStringLiteral("VENDEDOR"), iVendedor}});
}

void CursorPadrao()
{
  // Override cursors form a stack, so one restore is not enough when several were set. The cast
  // gives null in a process without a QApplication, which has no cursor to reset.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()))
    while (QApplication::overrideCursor())
      QApplication::restoreOverrideCursor();
}

void Aborta(TDBXCallback* cbPfMensagem, const QString& sMensagem)
{
  CursorPadrao();
  if (cbPfMensagem)
    cbPfMensagem->Execute(QJsonValue(QStringLiteral("mtError#$#") + sMensagem));
  throw EOperacaoCancelada();
}

bool EhConflito(const QString& sErro)
{
  return sErro.contains(u"update conflicts", Qt::CaseInsensitive) ||
         sErro.contains(u"lock conflict", Qt::CaseInsensitive) || sErro.contains(u"deadlock", Qt::CaseInsensitive) ||
         sErro.contains(u"violation of PRIMARY or UNIQUE KEY", Qt::CaseInsensitive);
}

QDate DataDoTexto(const QString& sData)
{
  const QString sTexto = sData.trimmed();
  if (sTexto.isEmpty())
    return QDate();
  // Just the part before the first space is parsed: "05/03/2024 14:30" gives 5 March 2024.
  const QDate dData = QDate::fromString(sTexto.section(u' ', 0, 0), FormatoDataCurta());
  if (!dData.isValid())
    throw std::invalid_argument(QStringLiteral("'%1' não é uma data válida.").arg(sTexto).toStdString());
  return dData;
}

QString TextoDaData(const QDate& dData) { return dData.isValid() ? dData.toString(FormatoDataCurta()) : QString(); }

} // namespace Crm
