#pragma once
// The working form on a fresh test database with both fixture documents entered (invoices
// 47649 and 47605 of dealership 1.1) and stored in FAT_XMLNFE_RECEBIDO, scripted dialogs, and
// helpers that read what the form shows.

#include "tests/updater/test_AtualizaBase.h"
#include "tests/support/Espera.h"

#include "db/ClientDataSet.h"
#include "updater/AtualizaDados.h"

#include <QPlainTextEdit>
#include <QSqlError>
#include <QTest>

class AtualizaDadosForm : public AtualizaBase
{
protected:
  AtualizaDadosForm()
  {
    // Both documents entered and stored.
    NotasDosDocumentos();
    QSqlQuery q(con.Banco().Conexao());
    EXPECT_TRUE(q.prepare(u"insert into FAT_XMLNFE_RECEBIDO (SEQUENCIA, CHAVE_NFE, NUMERO_NOTA_FISCAL,"
                          " SERIE_NOTA_FISCAL, DTA_EMISSAO, CNPJ_EMISSOR, XML_NOTA) values (?, ?, ?, 1, ?, ?, ?)"_qs));
    const QList<std::tuple<int, QString, int, QDate, QString>> lDocs{{1, sChave16, 47649, QDate(2018, 8, 10), sDoc16},
                                                                     {2, sChave4, 47605, QDate(2018, 8, 20), sDoc4}};
    for (const auto& [iSeq, sChave, iNumero, dEmissao, sDoc] : lDocs) {
      q.addBindValue(iSeq);
      q.addBindValue(sChave);
      q.addBindValue(iNumero);
      q.addBindValue(dEmissao);
      q.addBindValue(qint64(34128745000152));
      q.addBindValue(Documento(sDoc));
      EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    form = std::make_unique<TfrmAtualizaDados>(con.Apl(), con.Conexao(), geral, funcoes);
  }

  QStringList Mensagens() const
  {
    QStringList l;
    for (const TPedidoDialogo& p : dialogos.Mensagens)
      l.append(p.sMensagem);
    return l;
  }
  QStringList LinhasMemo() const
  {
    const QString s = form->mmoLog->toPlainText();
    return s.isEmpty() ? QStringList() : s.split(u'\n');
  }
  int Encontradas() const { return form->NotasEncontradas() ? form->NotasEncontradas()->RecordCount() : 0; }

  std::unique_ptr<TfrmAtualizaDados> form;
};

inline const QString sOk16 = u"47649/E01 - "_qs + sChave16 + u" OK."_qs;
inline const QString sOk4 = u"47605/E01 - "_qs + sChave4 + u" OK."_qs;

// The window on screen, active, so that the keyboard reaches it.
inline void MostraAtivo(QWidget& w)
{
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w, iEsperaTeste));
}
