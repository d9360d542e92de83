#pragma once
// How the program presents the waits of its window's thread (network/ApresentacaoEsperas.h):
// while a wait keeps that thread busy, the user's clicks, keys and drops meant for the windows that
// stood when it began are dropped (a window the wait's own events open, such as a question a timer
// asks, still takes them; an application event filter), the pointer is busy and, once the wait
// has run iMomentoEspera ms (at once when its caller asks), a modal window says what it waits for,
// "Aguardando …", with a Cancelar (Esc, or the window's close button) that ends every wait of the
// thread as the user's stop (CancelaEsperas); a Return or a Space is dropped there as elsewhere. A
// wait begun inside another presents itself as well, over the other's window, and one Cancelar ends
// both. The window stays inside its screen: a text wider than that (a long file name) is cut in its
// middle with "…", the whole text in its tip.

#include "app/widgets/LarguraEntradas.h"
#include "network/ApresentacaoEsperas.h"

#include <QDialog>

class QPushButton;

// How long a wait runs before its window shows, in ms: a wait shorter than that shows only the
// busy pointer.
inline constexpr int iMomentoEspera = 400;

// The window of a wait.
class TfrmEspera : public QDialog
{
  Q_OBJECT
public:
  TfrmEspera(const QString& sDescricao, QWidget* pParent);

  // "Aguardando " and what the wait waits for ("Aguardando…" when the caller did not say).
  static QString Texto(const QString& sDescricao);

  TRotuloEntrada* lblTexto;
  QPushButton* btnCancelar;

public slots:
  // Cancels every wait of the thread.
  void reject() override;

protected:
  void showEvent(QShowEvent* pEvento) override;
};

// Whether pJanela is the window of a wait.
bool JanelaDeEspera(const QObject* pJanela);

// Presents the waits of the calling thread (the window's) while it lives.
class TEsperasNaJanela : public TApresentacaoEsperas
{
public:
  TEsperasNaJanela();
  ~TEsperasNaJanela() override;
  TEsperasNaJanela(const TEsperasNaJanela&) = delete;
  TEsperasNaJanela& operator=(const TEsperasNaJanela&) = delete;

  std::unique_ptr<TVistaEspera> Mostra(const QString& sDescricao, bool bImediata) override;

private:
  TApresentacaoEsperas* pPvAnterior;
};
