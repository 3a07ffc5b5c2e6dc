#pragma once

#include <QThread>

class CTreeModel;

// The tree model's collision thread: runs the searching part of the collision pass between
// computes; the model applies the result on its own thread once the thread has finished.
class CCollisionThread : public QThread
{
    Q_OBJECT

public:
    explicit CCollisionThread(CTreeModel* pOwner);

public slots:
    // Runs on the owner's thread after run has returned.
    void Done();

protected:
    void run() override;

private:
    CTreeModel* m_pOwner;
};
