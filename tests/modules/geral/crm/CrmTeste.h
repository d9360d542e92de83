#pragma once
// The general module on a fresh database with both message channels answered by the test, and
// small writers of the CRM's rows: calendar days, salespeople, contacts.

#include "tests/modules/geral/GeralTeste.h"

#include "app/MensagemCallback.h"

#include <QDate>

#include <functional>

class TCrmTeste : public TGeralTeste
{
protected:
  using TGeralTeste::TGeralTeste;
  void SetUp() override
  {
    TGeralTeste::SetUp();
    dm->CreateCallback();
    TMessageCallback::CreateCallback();
    Apl().SetDataProcessamento(QDate(2025, 3, 10));
  }

  static QString D(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

  // One calendar row per date from dIni to dFim, its kind given by fTipo (empty: no row).
  void Calendario(int iEmpresa, int iRevenda, const QDate& dIni, const QDate& dFim,
                  const std::function<QString(const QDate&)>& fTipo)
  {
    QStringList l;
    for (QDate d = dIni; d <= dFim; d = d.addDays(1)) {
      const QString sTipo = fTipo(d);
      if (!sTipo.isEmpty())
        l << QStringLiteral("insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA) values "
                            "(%1, %2, '%3', '%4')")
                 .arg(iEmpresa)
                 .arg(iRevenda)
                 .arg(D(d), sTipo);
    }
    Banco().Executa(l);
  }
  // Weekdays "N", Saturdays and Sundays "S".
  static QString DiaSemana(const QDate& d) { return d.dayOfWeek() >= 6 ? QStringLiteral("S") : QStringLiteral("N"); }

  void Vendedor(int iVendedor, int iUsuario, int iDepartamento = 1, int iCota = 0, const char* sFuncao = "V",
                const char* sAtivo = "S", int iEmpresa = 1, int iRevenda = 1)
  {
    Banco().Executa({QStringLiteral("insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO, DEPARTAMENTO, "
                                    "NRO_CONTATOS, FUNCAO, ATIVO) values (%1, %2, %3, %4, %5, %6, '%7', '%8')")
                         .arg(iEmpresa)
                         .arg(iRevenda)
                         .arg(iVendedor)
                         .arg(iUsuario)
                         .arg(iDepartamento)
                         .arg(iCota)
                         .arg(QString::fromLatin1(sFuncao), QString::fromLatin1(sAtivo))});
  }

  // The texts the callbacks showed, in order.
  QStringList Mensagens() const
  {
    QStringList l;
    for (const TPedidoDialogo& p : dialogos.Mensagens)
      l << p.sMensagem;
    return l;
  }
};
