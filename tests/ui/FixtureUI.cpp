#include "tests/ui/FixtureUI.h"

#include "tests/support/Espera.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

void RespondeModal(const std::function<void(QWidget*)>& pAcao)
{
  auto* tmr = new QTimer;
  auto* relogio = new QElapsedTimer;
  relogio->start();
  QObject::connect(tmr, &QTimer::timeout, [tmr, relogio, pAcao] {
    QWidget* pModal = QApplication::activeModalWidget();
    if (pModal && pModal->isVisible()) {
      tmr->stop();
      tmr->deleteLater();
      delete relogio;
      QPointer<QWidget> pJanela(pModal);
      pAcao(pModal);
      QTimer::singleShot(iEsperaTeste, [pJanela] {
        if (pJanela && pJanela->isVisible()) {
          ADD_FAILURE() << "modal window left open";
          if (auto* d = qobject_cast<QDialog*>(pJanela.data()))
            d->reject();
          else
            pJanela->close();
        }
      });
      return;
    }
    if (relogio->elapsed() > iEsperaTeste) {
      tmr->stop();
      tmr->deleteLater();
      delete relogio;
      ADD_FAILURE() << "no modal window showed";
    }
  });
  tmr->start(10);
}

void PreencheDataSet(TClientDataSet& cds, const TFieldDefs& lCampos, const std::vector<QVariantList>& lLinhas)
{
  cds.Close();
  cds.FieldDefs() = lCampos;
  cds.CreateDataSet();
  for (const QVariantList& l : lLinhas)
    cds.AppendRecord(l);
  cds.MergeChangeLog();
  cds.First();
}
