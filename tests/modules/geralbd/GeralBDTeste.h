#pragma once
// The general database module pair over a general module on a fresh test database; the change
// log is recorded, not written.

#include "modules/geral/Geral.h"
#include "modules/geralbd/GeralBD.h"

#include "tests/support/ConexaoTeste.h"
#include "tests/support/DialogoRoteirizado.h"

#include <gtest/gtest.h>

class GeralBDTeste : public ::testing::Test
{
protected:
  GeralBDTeste()
  {
    bd.GravaLogAlteracao = [this](TClientDataSet*, const QString& sTabela, const QString& sChave, const QString& sTipo,
                                  int, int) { lLogs << sTipo + u'|' + sTabela + u'|' + sChave; };
  }

  TAplicacao& Apl() { return con.Apl(); }
  void Executa(const QStringList& l) { con.Banco().Executa(l); }
  QVariant Valor(const QString& sSql) { return con.Valor(sSql); }
  TClientDataSet* Cds(const char* s) { return bd.Cds(QString::fromLatin1(s)); }
  static void Param(TClientDataSet* cds, const char* sNome, const QVariant& v, TFieldType eTipo = ftInteger)
  {
    TParam* p = cds->Params().FindParam(QString::fromLatin1(sNome));
    (p ? *p : cds->Params().CreateParam(eTipo, QString::fromLatin1(sNome))).SetValue(v);
  }

  TConexaoTeste con;
  TDialogoRoteirizado dialogos;
  TdmGeral geral{con.Apl(), con.Conexao()};
  TdmGeralBD bd{con.Apl(), con.Conexao(), geral};
  QStringList lLogs;
};
