/*
 * Builds one thread per index, starts them all, then joins them.
 */
#include "tests/support/Simultaneas.h"

#include "tests/support/Espera.h"

#include <QDeadlineTimer>
#include <QThread>

#include <memory>
#include <vector>

void EstacoesSimultaneas(int iEstacoes, const std::function<void(int)>& fEstacao)
{
  std::vector<std::unique_ptr<QThread>> lEstacoes;
  for (int i = 0; i < iEstacoes; ++i)
    lEstacoes.emplace_back(QThread::create(fEstacao, i));
  // Started only once all exist, so their runs overlap more closely.
  for (const std::unique_ptr<QThread>& pEstacao : lEstacoes)
    pEstacao->start();
  // One deadline for all the joins: each gets only what the earlier ones left.
  const QDeadlineTimer prazo(iEsperaTeste);
  for (const std::unique_ptr<QThread>& pEstacao : lEstacoes)
    if (!pEstacao->wait(prazo))
      qFatal("%s: a workstation's thread did not end within %d ms", NomeDoTeste().c_str(), iEsperaTeste);
}
