;;; emacs_test.el --- chantab-inspect lsp under eglot  -*- lexical-binding: t -*-
(require 'cl-lib)

;; Started as a user's Emacs starts: packages activated, then init.el (the
;; setup of docs/editors.md). A description is opened: eglot connects and the
;; diagnostics arrive with their lines, tokens and kinds; a second description
;; gets the same server; a file outside the pattern gets none. Run in batch
;; mode by run_emacs.sh in the descriptions' folder; exits 0 or 1.

(defvar chantab-test-problems nil)

(defun chantab-test-expect (condition format-string &rest args)
  (unless condition
    (push (apply #'format format-string args) chantab-test-problems))
  condition)

(defun chantab-test-server ()
  "The current buffer's eglot server, if eglot is loaded and has one."
  (and (fboundp 'eglot-current-server) (eglot-current-server)))

(defun chantab-test-wait (condition)
  "Waits up to a minute for CONDITION, less when the server has ended."
  (let ((deadline (+ (float-time) 60)))
    (while (and (not (funcall condition))
                (< (float-time) deadline)
                (let ((server (chantab-test-server)))
                  (or (null server) (jsonrpc-running-p server))))
      (accept-process-output nil 0.05))
    (funcall condition)))

(defun chantab-test-after-command ()
  "Does what batch mode lacks after a command: redisplay, which shows the
buffer and so lets flymake start in it, and the command loop's
post-command-hook, where eglot-ensure connects."
  (run-window-configuration-change-hook)
  (run-hooks 'post-command-hook))

(defun chantab-test-open (file)
  "Visits FILE as the command loop would; returns its eglot server."
  (find-file file)
  (chantab-test-after-command)
  (when (chantab-test-expect (eq major-mode 'chantab-mode)
                             "%s: major mode %s, expected chantab-mode" file major-mode)
    (chantab-test-wait (lambda () (bound-and-true-p eglot--managed-mode)))
    (let ((server (chantab-test-server)))
      (chantab-test-expect server "%s: eglot did not connect" file)
      server)))

(defun chantab-test-diagnostics (file expected)
  "Checks the current buffer's flymake diagnostics against EXPECTED, a list of
(LINE TOKEN TYPE MESSAGE): the line, the text the diagnostic covers, its type
and the end of its text (eglot puts the source and code before it)."
  (chantab-test-wait (lambda () (= (length (flymake-diagnostics)) (length expected))))
  (let ((got (sort (flymake-diagnostics)
                   (lambda (a b) (< (flymake-diagnostic-beg a) (flymake-diagnostic-beg b))))))
    (if (/= (length got) (length expected))
        (chantab-test-expect nil "%s: %d diagnostics within a minute, expected %d: %S"
                             file (length got) (length expected)
                             (mapcar #'flymake-diagnostic-text got))
      (cl-loop
       for diagnostic in got
       for (line token type message) in expected
       for beg = (flymake-diagnostic-beg diagnostic)
       for seen = (list (line-number-at-pos beg)
                        (buffer-substring-no-properties beg (flymake-diagnostic-end diagnostic))
                        (flymake-diagnostic-type diagnostic)
                        (flymake-diagnostic-text diagnostic))
       do (chantab-test-expect
           (and (equal (list line token type) (butlast seen))
                (string-suffix-p message (nth 3 seen)))
           "%s: diagnostic %S, expected %S" file seen (list line token type message))))))

(condition-case failure
    (progn
      (package-activate-all)
      (load (locate-user-emacs-file "init.el") nil t)
      (let ((server (chantab-test-open "lineup-broken.txt"))
            (warning "65 sets the record index, not a constellation size (64?)"))
        (when server
          ;; Emacs counts characters and the server UTF-16 units here: the
          ;; token holding a 4-byte character shows whether both agree.
          (chantab-test-diagnostics
           "lineup-broken.txt"
           `((3 "\U0001F4FA6900" eglot-error "\"\U0001F4FA6900\" is not an integer (conversion error)")
             (4 "65" eglot-warning ,warning)))
          (let ((second (chantab-test-open "lineup-second.txt")))
            (when second
              (chantab-test-expect (eq second server)
                                   "the second description got a server of its own")
              (chantab-test-diagnostics "lineup-second.txt" `((2 "65" eglot-warning ,warning)))))
          (find-file "notes.txt")
          (chantab-test-after-command)
          (chantab-test-expect (not (or (eq major-mode 'chantab-mode) (chantab-test-server)))
                               "notes.txt is no description, yet is in %s" major-mode)
          (eglot-shutdown server))))
  (error (push (error-message-string failure) chantab-test-problems)))

(dolist (problem (reverse chantab-test-problems))
  (message "%s" problem))
(kill-emacs (if chantab-test-problems 1 0))
